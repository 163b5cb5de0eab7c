// Trevane::Asset::XAssetSpline: a spline's points read from the asset project.
#pragma once

#include <vector>

#include "interfaces/XAsset.h"

namespace Zor::Strings {
class XMLElement;
}

struct tSplinePoint {
  float X = 0, Y = 0, Z = 0;
  float Control1X = 0, Control1Y = 0, Control1Z = 0;
  float Control2X = 0, Control2Y = 0, Control2Z = 0;
  // Put the second control point on the line from the first one through the point.
  bool Align = false;
  // Put the second control point at the first one's distance from the point.
  bool MatchLength = false;
};

static_assert(sizeof(tSplinePoint) == 40, "tSplinePoint is 40 bytes as stored in the array");

namespace Trevane::Asset {

class XAssetSpline : public XAsset {
 public:
  // "Spline" (any letter case): the point array.
  void* Get(const char* key) override;
  bool Unload() override { return false; }

  // Empties the points and reads the "Point" children of an element named exactly
  // "Spline"; false (and no points) for a missing or differently named element.
  bool ReadXML(const Zor::Strings::XMLElement* element);
  // Applies Align and MatchLength to the second control point and appends; returns the
  // point's index.
  int AddPoint(tSplinePoint point);

  std::vector<tSplinePoint> Points;
};

}  // namespace Trevane::Asset
