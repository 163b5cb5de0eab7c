// Vector3, the three-float point and direction of the game, meshes and camera; angle helpers.
#pragma once

namespace math {
// The engine's pi: the float 3.1415925 (0x40490FDA), one step below the nearest float to
// pi. Motion curves and angle conversions are tuned with it.
constexpr float kPi = 3.1415925f;
}  // namespace math

// Plain data: shared in meshes and vertex records with the renderer plug-in.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vector3() = default;
  Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
  Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
  Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
  bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Vector3& o) const { return !(*this == o); }

  float Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vector3 Cross(const Vector3& o) const {
    return Vector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
  }
  float Length() const;
  // Scaled to length 1; a vector of length 0 (or NaN) is returned as it is.
  Vector3 Normalised() const;
};

// The smallest difference of two angles in degrees, 0 to 180, for angles of any size.
float AngleDifference(float a, float b);
