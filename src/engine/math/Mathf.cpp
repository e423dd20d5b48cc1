#include "engine/math/Mathf.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace engine {

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  // Cheap and accurate approximation of exp(-omega * deltaTime).
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  const float goal = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;

  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;

  // Land on the goal instead of passing it.
  if ((goal - current > 0.0f) == (output > goal)) {
    output = goal;
    velocity = 0.0f;
  }
  return output;
}

namespace {

// A fixed shuffle of 0..255, doubled so that lookups of index + 1 need no wrap.
constexpr std::array<uint8_t, 512> MakePermutation() {
  std::array<uint8_t, 256> base{};
  for (int i = 0; i < 256; ++i) base[i] = static_cast<uint8_t>(i);
  uint32_t state = 0x2545F491u;
  for (int i = 255; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    const uint32_t j = (state >> 8) % static_cast<uint32_t>(i + 1);
    const uint8_t t = base[i];
    base[i] = base[j];
    base[j] = t;
  }
  std::array<uint8_t, 512> table{};
  for (int i = 0; i < 512; ++i) table[i] = base[i & 255];
  return table;
}

constexpr std::array<uint8_t, 512> kPermutation = MakePermutation();

inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Dot product of the corner's gradient with the offset; every gradient keeps |g . d| <= |dx| + |dy|,
// which bounds the sum over the four corners to [-1, 1]. Gradients (±1, ±1), (±1, 0), (0, ±1) from a table:
// the hash is random, so a branch per corner would mostly be mispredicted. A zero factor can only change
// the sign of a zero here, which 0.5 + 0.5 × n erases.
constexpr float kGradientX[8] = {1, -1, 1, -1, 1, -1, 0, 0};
constexpr float kGradientY[8] = {1, 1, -1, -1, 0, 0, 1, -1};
inline float Gradient(uint8_t hash, float dx, float dy) {
  return kGradientX[hash & 7] * dx + kGradientY[hash & 7] * dy;
}

// std::floor for finite values without a library call: truncation is exact below 2^23, where every
// larger float is whole already; the zero keeps its sign as floor's does.
inline float FloorFinite(float x) {
  if (!(std::fabs(x) < 8388608.0f)) return x;
  const float t = static_cast<float>(static_cast<int32_t>(x));
  if (t > x) return t - 1.0f;
  return t == 0.0f ? std::copysign(0.0f, x) : t;
}

inline int LatticeIndex(float floored) {
  if (std::fabs(floored) < 2147483648.0f) return static_cast<int>(floored) & 255;
  // Beyond the int range: fmod is exact, so huge coordinates still land on a valid cell.
  return static_cast<int>(std::fmod(floored, 256.0f)) & 255;
}

}  // namespace

float Mathf::PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const float fx = FloorFinite(x);
  const float fy = FloorFinite(y);
  const int xi = LatticeIndex(fx);
  const int yi = LatticeIndex(fy);
  const float tx = x - fx;
  const float ty = y - fy;

  const auto& p = kPermutation;
  const uint8_t aa = p[p[xi] + yi];
  const uint8_t ab = p[p[xi] + yi + 1];
  const uint8_t ba = p[p[xi + 1] + yi];
  const uint8_t bb = p[p[xi + 1] + yi + 1];

  const float u = Fade(tx);
  const float v = Fade(ty);
  const float bottom = LerpUnclamped(Gradient(aa, tx, ty), Gradient(ba, tx - 1.0f, ty), u);
  const float top = LerpUnclamped(Gradient(ab, tx, ty - 1.0f), Gradient(bb, tx - 1.0f, ty - 1.0f), u);
  const float n = LerpUnclamped(bottom, top, v);
  return Clamp01(0.5f + 0.5f * n);
}

}  // namespace engine
