/*
 * Treats four floats as one vector in which w counts like the other components: it enters lengths,
 * dot products, equality and normalization. Normalization, distance and equality all rest on
 * sqrMagnitude(), and the compound operators delegate to the binary ones. Conversions to and from
 * the smaller vectors are explicit, filling absent components with 0 by default and dropping
 * surplus ones. Functions that need a square root are not constexpr; the others are.
 */
#pragma once
// Vector4: a 4D float vector (homogeneous points, shader parameters, matrix columns).
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  static const Vector4 zero;
  static const Vector4 one;

  constexpr Vector4() = default;
  // With w left at 0 the result acts as a direction in homogeneous terms, which a translation does
  // not move; pass 1 for a point.
  constexpr Vector4(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr explicit Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
  constexpr explicit Vector4(Vector2 v, float z_ = 0.0f, float w_ = 0.0f) : x(v.x), y(v.y), z(z_), w(w_) {}
  // Drop the trailing components.
  constexpr explicit operator Vector3() const { return {x, y, z}; }
  // Nothing is divided by w: (2, 4, 6, 2) becomes (2, 4), not (1, 2).
  constexpr explicit operator Vector2() const { return {x, y}; }

  constexpr void Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
  }
  // Index 0..2 are x, y, z; any other index reads w.
  constexpr float operator[](int index) const {
    return index == 0 ? x : index == 1 ? y : index == 2 ? z : w;
  }
  constexpr float& operator[](int index) {
    return index == 0 ? x : index == 1 ? y : index == 2 ? z : w;
  }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Unit vector in the same direction; vectors shorter than 1e-5 give zero.
  Vector4 normalized() const {
    const float mag = magnitude();
    // For (0, 3, 0, 4) the length is 5 and the result (0, 0.6, 0, 0.8). A NaN length fails the
    // comparison and gives zero as well.
    return mag > 1e-5f ? Vector4(x / mag, y / mag, z / mag, w / mag) : Vector4();
  }
  void Normalize() { *this = normalized(); }

  friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  }
  friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  }
  friend constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr Vector4 operator*(const Vector4& a, float d) {
    return {a.x * d, a.y * d, a.z * d, a.w * d};
  }
  friend constexpr Vector4 operator*(float d, const Vector4& a) { return a * d; }
  // A zero divisor is not caught; the components then follow the float rules and become infinite
  // or NaN.
  friend constexpr Vector4 operator/(const Vector4& a, float d) {
    return {a.x / d, a.y / d, a.z / d, a.w / d};
  }
  constexpr Vector4& operator+=(const Vector4& o) { return *this = *this + o; }
  constexpr Vector4& operator-=(const Vector4& o) { return *this = *this - o; }
  constexpr Vector4& operator*=(float d) { return *this = *this * d; }
  constexpr Vector4& operator/=(float d) { return *this = *this / d; }

  // Approximate: equal when the squared distance is below 1e-10. Not transitive; NaN is never equal.
  friend constexpr bool operator==(const Vector4& a, const Vector4& b) {
    // The bound corresponds to a distance of 1e-5: a gap of 0.000009 is equal, one of 0.00002 is
    // not. It is absolute, so from 128 upwards, where neighbouring floats are already further
    // apart than that, the test is in effect exact.
    return (a - b).sqrMagnitude() < 1e-10f;
  }
  friend constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
  }
  static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
  }
  // Stays between a and b: from 0 to 10, t = 1.5 gives 10 here and 15 in LerpUnclamped.
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return a + (b - a) * t;
  }
  // Moves at most maxDistanceDelta towards target, landing on it when within reach.
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    const Vector4 d = target - current;
    const float sqr = d.sqrMagnitude();
    // The zero test protects the division below. The sign test is needed because squaring loses
    // the sign: with a distance of 1 and a delta of -2, 1 <= 4 would wrongly count as within
    // reach.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) {
      return target;
    }
    // The unit direction times the delta: from w = 0 towards w = 10, a delta of 3 gives w = 3 and
    // a delta of -2 moves away to w = -2.
    return current + d / std::sqrt(sqr) * maxDistanceDelta;
  }
  static Vector4 Normalize(const Vector4& v) { return v.normalized(); }
  // Component of a along b; zero for a zero b.
  static constexpr Vector4 Project(const Vector4& a, const Vector4& b) {
    const float sqr = b.sqrMagnitude();
    if (sqr < Mathf::Epsilon) return {};
    // Dividing by the squared length means b need not be a unit vector: a = (3, 4, 0, 0) on b =
    // (2, 0, 0, 0) gives 6 / 4 = 1.5, hence (3, 0, 0, 0).
    return b * (Dot(a, b) / sqr);
  }
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace engine
