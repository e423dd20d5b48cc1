/*
 * Does per-axis integer arithmetic for cell coordinates. Results that stay integers go through the
 * wrapping helpers in detail, while lengths and distances are computed in double and narrowed to
 * float at the end. Coming from Vector3, the caller picks floor, ceil or round by name; the way
 * back is an explicit conversion. The std::hash specialization at the end pairs with the exact
 * operator== so that the type can be a key in unordered containers.
 */
#pragma once
// Vector3Int: a 3D integer vector (grid cells, voxel coordinates).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

// Arithmetic wraps around on overflow (it is never undefined); equality is exact.
struct Vector3Int {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;

  static const Vector3Int zero;
  static const Vector3Int one;
  static const Vector3Int up;
  static const Vector3Int down;
  static const Vector3Int left;
  static const Vector3Int right;
  static const Vector3Int forward;
  static const Vector3Int back;

  constexpr Vector3Int() = default;
  constexpr Vector3Int(int32_t x_, int32_t y_, int32_t z_ = 0) : x(x_), y(y_), z(z_) {}
  // Explicit because it can lose precision: a float holds every integer only up to 16777216, so
  // 16777217 arrives as 16777216.
  constexpr explicit operator Vector3() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }

  constexpr void Set(int32_t newX, int32_t newY, int32_t newZ) {
    x = newX;
    y = newY;
    z = newZ;
  }
  // Index 0 is x, 1 is y; any other index reads z.
  constexpr int32_t operator[](int index) const { return index == 0 ? x : index == 1 ? y : z; }
  // Writes follow the same mapping, so assigning through index 5 changes z.
  constexpr int32_t& operator[](int index) { return index == 0 ? x : index == 1 ? y : z; }

  // Exact while the sum fits in int32_t, then it wraps: (46341, 0, 0) gives 2147488281, which is
  // read as -2147479015.
  constexpr int32_t sqrMagnitude() const {
    return detail::WrappingAdd(
        detail::WrappingAdd(detail::WrappingMul(x, x), detail::WrappingMul(y, y)),
        detail::WrappingMul(z, z));
  }
  float magnitude() const {
    // Squares in double instead of calling sqrMagnitude(), so nothing wraps: (46341, 0, 0) has
    // length 46341.
    const double dx = x, dy = y, dz = z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  // Each component clamped into [min, max] of the same axis.
  constexpr void Clamp(const Vector3Int& min, const Vector3Int& max) {
    x = Mathf::Clamp(x, min.x, max.x);
    y = Mathf::Clamp(y, min.y, max.y);
    z = Mathf::Clamp(z, min.z, max.z);
  }

  friend constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) {
    return {detail::WrappingAdd(a.x, b.x), detail::WrappingAdd(a.y, b.y), detail::WrappingAdd(a.z, b.z)};
  }
  friend constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) {
    return {detail::WrappingSub(a.x, b.x), detail::WrappingSub(a.y, b.y), detail::WrappingSub(a.z, b.z)};
  }
  // Subtracting from zero keeps negation inside WrappingSub; INT32_MIN, which has no positive
  // counterpart, maps to itself.
  friend constexpr Vector3Int operator-(const Vector3Int& a) { return Vector3Int() - a; }
  friend constexpr Vector3Int operator*(const Vector3Int& a, int32_t d) {
    return {detail::WrappingMul(a.x, d), detail::WrappingMul(a.y, d), detail::WrappingMul(a.z, d)};
  }
  friend constexpr Vector3Int operator*(int32_t d, const Vector3Int& a) { return a * d; }
  // Multiplies axis by axis; this is not a dot product.
  friend constexpr Vector3Int operator*(const Vector3Int& a, const Vector3Int& b) {
    return {detail::WrappingMul(a.x, b.x), detail::WrappingMul(a.y, b.y), detail::WrappingMul(a.z, b.z)};
  }
  constexpr Vector3Int& operator+=(const Vector3Int& o) { return *this = *this + o; }
  constexpr Vector3Int& operator-=(const Vector3Int& o) { return *this = *this - o; }
  constexpr Vector3Int& operator*=(int32_t d) { return *this = *this * d; }
  friend constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  friend constexpr bool operator!=(const Vector3Int& a, const Vector3Int& b) { return !(a == b); }

  static float Distance(const Vector3Int& a, const Vector3Int& b) {
    // Widened before subtracting, because the difference may not fit in 32 bits: INT32_MAX and
    // INT32_MIN lie 4294967295 apart, which would wrap to -1.
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y,
                 dz = static_cast<double>(a.z) - b.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  static constexpr Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) { return a * b; }
  static constexpr Vector3Int Min(const Vector3Int& a, const Vector3Int& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3Int Max(const Vector3Int& a, const Vector3Int& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  // Float vector to cells; out-of-range components saturate and NaN gives 0.
  static Vector3Int FloorToInt(const Vector3& v) {
    // Flooring keeps cells equally wide across zero: -0.5 goes to cell -1 and 0.5 to cell 0, where
    // truncation would put both in 0.
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
  }
  static Vector3Int CeilToInt(const Vector3& v) {
    return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
  }
  static Vector3Int RoundToInt(const Vector3& v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
  }
};

// The class is incomplete inside its own body, so the constants are declared there and defined
// here; inline lets each including source file carry the definition.
inline constexpr Vector3Int Vector3Int::zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::one{1, 1, 1};
inline constexpr Vector3Int Vector3Int::up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::right{1, 0, 0};
inline constexpr Vector3Int Vector3Int::forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::back{0, 0, -1};

}  // namespace engine

// Reads the same three components as operator==, so equal vectors hash alike; a change to one must
// be matched in the other.
template <>
struct std::hash<engine::Vector3Int> {
  size_t operator()(const engine::Vector3Int& v) const noexcept {
    // Large odd multipliers spread neighbouring cells across the buckets.
    uint64_t h = static_cast<uint32_t>(v.x);
    // The cast to uint32_t prevents sign extension, so -1 enters as 4294967295. Multiplying before
    // each addition makes axis order count: (1, 0, 0) and (0, 1, 0) end up with different sums.
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(v.y);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(v.z);
    // Carries in a product move only upwards, so the low bits of h miss what the high bits know;
    // the shift folds them down for containers that choose a bucket by low bits.
    return static_cast<size_t>(h ^ (h >> 29));
  }
};
