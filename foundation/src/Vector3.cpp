// Vector3 lengths and the angle difference.
#include "foundation/Vector3.h"

#include <cmath>

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

Vector3 Vector3::Normalised() const {
  float length = Length();
  if (!(length > 0.0f)) return *this;
  return Vector3(x / length, y / length, z / length);
}

namespace {
// Into [0, 360). The remainder comes first so that huge angles need no loop; a tiny
// negative angle plus 360 may round to 360, which the second remainder folds to 0.
float Wrap360(float angle) {
  angle = std::fmod(angle, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  return std::fmod(angle, 360.0f);
}
}  // namespace

float AngleDifference(float a, float b) {
  float diff = Wrap360(a) - Wrap360(b);
  float best = std::fabs(diff);
  float lower = std::fabs(diff - 360.0f);
  float upper = std::fabs(diff + 360.0f);
  if (lower < best) best = lower;
  if (upper < best) best = upper;
  return best;
}
