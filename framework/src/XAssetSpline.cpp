// Trevane::Asset::XAssetSpline: reading the points and placing the second control point.
#include "framework/XAssetSpline.h"

#include <cstring>

#include "foundation/StringUtil.h"
#include "foundation/Vector3.h"
#include "foundation/XMLElement.h"

namespace Trevane::Asset {

namespace {

float AttributeFloat(const Zor::Strings::XMLElement& element, const char* name) {
  return static_cast<float>(StringToDouble(element.GetAttribute(name)));
}

}  // namespace

// Matches the key without regard to case and hands out a pointer to the live Points member, so the
// caller must know its type; a null or unknown key gives a null pointer.
void* XAssetSpline::Get(const char* key) {
  if (key && _stricmp(key, "Spline") == 0) return &Points;
  return nullptr;
}

bool XAssetSpline::ReadXML(const Zor::Strings::XMLElement* element) {
  // Emptied before the element is checked, so a refused element leaves no points from an earlier
  // read.
  Points.clear();
  if (!element || element->GetName() != "Spline") return false;
  for (Zor::Strings::XMLElement::ChildIterator child(element->GetFirstChild()); child.Get();
       child.Next()) {
    if (child->GetName() != "Point") continue;
    tSplinePoint point;
    point.X = AttributeFloat(*child, "X");
    point.Y = AttributeFloat(*child, "Y");
    point.Control1X = AttributeFloat(*child, "ControlX1");
    point.Control1Y = AttributeFloat(*child, "ControlY1");
    point.Control2X = AttributeFloat(*child, "ControlX2");
    point.Control2Y = AttributeFloat(*child, "ControlY2");
    point.Align = true;
    point.MatchLength = true;
    AddPoint(point);
  }
  return true;
}

int XAssetSpline::AddPoint(tSplinePoint point) {
  const Vector3 p(point.X, point.Y, point.Z);
  const Vector3 c1(point.Control1X, point.Control1Y, point.Control1Z);
  Vector3 c2(point.Control2X, point.Control2Y, point.Control2Z);
  // With both flags set, as ReadXML does, c2 ends as the mirror of c1: p (10, 0), c1 (7, 4) and c2
  // (10, 2) give c2 (11.2, -1.6) here, stretched to (13, -4) below. A c2 lying on p stays there,
  // as it has no length to stretch.
  if (point.Align) {
    const float d2 = (c2 - p).Length();
    Vector3 v = p - c1;
    const float length = v.Length();
    if (length > 0.0f) v = v * (1.0f / length);
    c2 = p + v * d2;
  }
  if (point.MatchLength) {
    const float d1 = (p - c1).Length();
    Vector3 w = c2 - p;
    const float length = w.Length();
    if (length > 0.0f) w = w * (1.0f / length);
    c2 = p + w * d1;
  }
  point.Control2X = c2.x;
  point.Control2Y = c2.y;
  point.Control2Z = c2.z;
  Points.push_back(point);
  return static_cast<int>(Points.size()) - 1;
}

}  // namespace Trevane::Asset
