// BoundingBox: the mesh bounds record that the renderer plug-in draws.
#pragma once

#include <cfloat>

#include "foundation/Vector3.h"

// Starts inverted (Min at +FLT_MAX, Max at -FLT_MAX) so the first point widened into it
// becomes both. Corners and the oriented flag are for oriented boxes, which nothing here
// builds; they stay zero.
struct BoundingBox {
  Vector3 Min{FLT_MAX, FLT_MAX, FLT_MAX};
  Vector3 Max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  Vector3 Corners[8];
  bool Oriented = false;

  const Vector3& GetMin() const { return Min; }
  const Vector3& GetMax() const { return Max; }
  // A zero point for i outside 0 to 7.
  Vector3 GetCorner(int i) const { return (i >= 0 && i < 8) ? Corners[i] : Vector3(); }
  bool IsOriented() const { return Oriented; }
};
