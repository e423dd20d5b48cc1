#pragma once
// Quaternion: a rotation in the engine's left-handed, Y-up space.
//
// Rotations about an axis turn z towards x around y, y towards z around x and x towards y around z:
// AngleAxis(90, up) * forward = right, AngleAxis(90, right) * forward = down,
// AngleAxis(90, forward) * right = up. Euler angles are degrees applied z first, then x, then y.
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static const Quaternion identity;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  constexpr void Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
  }

  // Rotation by z degrees about forward, then x about right, then y about up:
  // Euler(x, y, z) = Euler(0, y, 0) * Euler(x, 0, 0) * Euler(0, 0, z).
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& angles) { return Euler(angles.x, angles.y, angles.z); }
  // Euler angles in degrees, each in [0, 360), with Euler(q.eulerAngles()) the same rotation as q.
  // At a pitch of +-90 degrees (gimbal lock) the whole yaw goes to y and z is 0.
  Vector3 eulerAngles() const;

  // Rotation by angle degrees about axis (normalized here); a zero axis gives identity.
  static Quaternion AngleAxis(float angle, const Vector3& axis);
  // Angle in degrees in [0, 360] and unit axis of this rotation; identity gives (0, right).
  void ToAngleAxis(float& angle, Vector3& axis) const;
  // Rotation whose forward is `forward` and whose up lies as close to `up` as possible. A zero
  // forward gives identity; an up parallel to forward gives the shortest turn from forward.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
  // Shortest rotation taking the direction of `from` to that of `to`; identity for zero vectors.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations, in [0, 180].
  static float Angle(const Quaternion& a, const Quaternion& b);
  // The opposite rotation (for any non-zero quaternion); a zero quaternion gives identity.
  static Quaternion Inverse(const Quaternion& q);
  // Unit length; a (near) zero quaternion gives identity.
  static Quaternion Normalize(const Quaternion& q);
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }

  // Spherical interpolation along the shorter arc; t clamped to [0, 1] unless Unclamped.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Normalized linear interpolation along the shorter arc: cheaper than Slerp, uneven speed.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Turns from towards to by at most maxDegreesDelta.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

  // a * b rotates by b first, then by a.
  friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  constexpr Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }
  // The point rotated by q (q is assumed to be unit length).
  friend constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
  }

  // Equal when both describe the same rotation within about 0.16 degrees: |Dot| > 1 - 1e-6.
  // q and -q are therefore equal.
  friend bool operator==(const Quaternion& a, const Quaternion& b) {
    return std::fabs(Dot(a, b)) > 1.0f - 1e-6f;
  }
  friend bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace engine
