/*
 * Gives pairs of int32_t value-type arithmetic, comparison and hashing, so they can serve as exact
 * coordinates and as container keys. The arithmetic operators go through the detail::Wrapping
 * helpers, and the compound forms reuse the binary ones. Lengths and distances are worked out in
 * double instead, so they don't wrap. Equality and the hash at the end read the same two fields
 * and have to stay in step.
 */
#pragma once
// Vector2Int: a 2D integer vector (grid cells, pixel coordinates).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace engine {

// Arithmetic wraps around on overflow (it is never undefined); equality is exact.
struct Vector2Int {
  int32_t x = 0;
  int32_t y = 0;

  static const Vector2Int zero;
  static const Vector2Int one;
  static const Vector2Int up;
  static const Vector2Int down;
  static const Vector2Int left;
  static const Vector2Int right;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  // Explicit because the conversion can lose digits: float holds every integer only up to 2^24, so
  // 16777217 becomes 16777216.
  constexpr explicit operator Vector2() const {
    return {static_cast<float>(x), static_cast<float>(y)};
  }

  constexpr void Set(int32_t newX, int32_t newY) {
    x = newX;
    y = newY;
  }
  // Index 0 is x; any other index reads y.
  constexpr int32_t operator[](int index) const { return index == 0 ? x : y; }
  constexpr int32_t& operator[](int index) { return index == 0 ? x : y; }

  constexpr int32_t sqrMagnitude() const {
    // The result can wrap, even to a negative: (50000, 0) gives 2500000000 - 2^32 = -1794967296.
    // Comparing lengths by it holds only while the true sum fits in int32_t.
    return detail::WrappingAdd(detail::WrappingMul(x, x), detail::WrappingMul(y, y));
  }
  float magnitude() const {
    // Squares in double rather than taking the root of sqrMagnitude(), which would be NaN once
    // that sum wraps negative.
    const double dx = x, dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
  }
  // Each component clamped into [min, max] of the same axis.
  constexpr void Clamp(Vector2Int min, Vector2Int max) {
    x = Mathf::Clamp(x, min.x, max.x);
    y = Mathf::Clamp(y, min.y, max.y);
  }

  friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) {
    return {detail::WrappingAdd(a.x, b.x), detail::WrappingAdd(a.y, b.y)};
  }
  friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) {
    return {detail::WrappingSub(a.x, b.x), detail::WrappingSub(a.y, b.y)};
  }
  // Subtracting from zero keeps the lowest int32_t defined: it wraps to itself, where a plain
  // minus would overflow.
  friend constexpr Vector2Int operator-(Vector2Int a) { return Vector2Int() - a; }
  friend constexpr Vector2Int operator*(Vector2Int a, int32_t d) {
    return {detail::WrappingMul(a.x, d), detail::WrappingMul(a.y, d)};
  }
  friend constexpr Vector2Int operator*(int32_t d, Vector2Int a) { return a * d; }
  friend constexpr Vector2Int operator*(Vector2Int a, Vector2Int b) {
    return {detail::WrappingMul(a.x, b.x), detail::WrappingMul(a.y, b.y)};
  }
  constexpr Vector2Int& operator+=(Vector2Int o) { return *this = *this + o; }
  constexpr Vector2Int& operator-=(Vector2Int o) { return *this = *this - o; }
  constexpr Vector2Int& operator*=(int32_t d) { return *this = *this * d; }
  friend constexpr bool operator==(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }
  friend constexpr bool operator!=(Vector2Int a, Vector2Int b) { return !(a == b); }

  static float Distance(Vector2Int a, Vector2Int b) {
    // Widening before the subtraction keeps the difference exact: 2000000000 and -2000000000 lie
    // 4000000000 apart, while a - b would wrap to -294967296.
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
  }
  static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return a * b; }
  static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
  }
  static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
  }
  // Float vector to cells; out-of-range components saturate and NaN gives 0.
  static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
  static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
  static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
};

// Defined after the struct because a constexpr object needs its complete type.
inline constexpr Vector2Int Vector2Int::zero{0, 0};
inline constexpr Vector2Int Vector2Int::one{1, 1};
inline constexpr Vector2Int Vector2Int::up{0, 1};
inline constexpr Vector2Int Vector2Int::down{0, -1};
inline constexpr Vector2Int Vector2Int::left{-1, 0};
inline constexpr Vector2Int Vector2Int::right{1, 0};

}  // namespace engine

template <>
struct std::hash<engine::Vector2Int> {
  size_t operator()(const engine::Vector2Int& v) const noexcept {
    // Each half passes through uint32_t first, since widening a negative directly would
    // sign-extend: y = -1 would then set the upper 32 bits and erase x. As written, (1, -1) packs
    // to 0x00000001FFFFFFFF, and different pairs pack differently.
    const uint64_t packed = (static_cast<uint64_t>(static_cast<uint32_t>(v.x)) << 32) |
                            static_cast<uint32_t>(v.y);
    return std::hash<uint64_t>{}(packed);
  }
};
