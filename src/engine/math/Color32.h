#pragma once
// Color32: an RGBA colour with one byte per channel (vertex colours, pixels).
#include <cmath>
#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"

namespace engine {

struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Each channel clamped to [0, 1], scaled to 255 and rounded to nearest (halves to even);
  // NaN gives 0.
  explicit Color32(const Color& c)
      : r(ToByte(c.r * 255.0f)), g(ToByte(c.g * 255.0f)), b(ToByte(c.b * 255.0f)), a(ToByte(c.a * 255.0f)) {}
  // Each channel divided by 255.
  constexpr explicit operator Color() const {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  friend constexpr bool operator==(const Color32& x, const Color32& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
  friend constexpr bool operator!=(const Color32& x, const Color32& y) { return !(x == y); }

  // Channel-wise interpolation truncated toward zero; t clamped to [0, 1] unless Unclamped, where
  // results beyond the byte range saturate.
  static Color32 Lerp(const Color32& x, const Color32& y, float t) {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }
  static Color32 LerpUnclamped(const Color32& x, const Color32& y, float t) {
    auto mix = [t](uint8_t from, uint8_t to) {
      return Truncate(static_cast<float>(from) + (static_cast<float>(to) - from) * t);
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
  }

 private:
  static uint8_t ToByte(float scaled) { return Truncate(std::nearbyint(Mathf::Clamp(scaled, 0.0f, 255.0f))); }
  static uint8_t Truncate(float v) {
    return static_cast<uint8_t>(Mathf::Clamp(Mathf::SaturatingToInt(v), 0, 255));
  }
};

}  // namespace engine
