/*
 * Implements angle, random and curve arithmetic. Random methods all draw through NextDouble from
 * one generator and scale the result. The angle comparisons subtract two atan2 results and bring
 * the difference into range with ConstrainPI or Constrain2Pi.
 */
#include "foundation/MathUtils.h"

#include <chrono>
#include <cmath>
#include <random>

#include "engine/math/Mathf.h"

namespace {

std::mt19937_64& Generator() {
  // Constructed and seeded from the clock on the first draw, so sequences differ from run to run.
  static std::mt19937_64 generator(
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return generator;
}

// Uniform in [0, 1): the top 53 bits of one draw, never 1.
double NextDouble() { return static_cast<double>(Generator()() >> 11) * 0x1.0p-53; }

}  // namespace

float MathUtils::ConstrainPI(float angle) {
  if (angle < -PI) angle += 2.0f * PI;
  if (angle >= PI) angle -= 2.0f * PI;
  return angle;
}

float MathUtils::Constrain2Pi(float angle) {
  // Adds whole turns: -7 needs two and becomes about 5.566. An exact -2 PI lands on 2 PI, which
  // the next test takes to 0, so this order matters.
  if (angle < 0.0f) angle += TwoPI * (std::floor(-angle / TwoPI) + 1.0f);
  if (angle >= TwoPI) angle -= TwoPI * std::floor(angle / TwoPI);
  return angle;
}

// A draw is at least 0 and below 1, so probability 0 never succeeds and 1 always does.
bool MathUtils::RandomBool(double probability) { return NextDouble() < probability; }

float MathUtils::Random(float max) { return static_cast<float>(NextDouble()) * max; }

// Narrowing a draw just below 1 to float can round it up to 1, so max itself is possible.
float MathUtils::Random(float min, float max) { return (max - min) * static_cast<float>(NextDouble()) + min; }

int32_t MathUtils::Random(int32_t min, int32_t max) {
  // The span is taken in floats, so wide ranges do not wrap around in 32-bit integers.
  const float span = static_cast<float>(max) - static_cast<float>(min);
  // For 1 and 4 a draw of 0.5 gives 2.5, hence 2; for -3 and 0 it gives -1.5, hence -1.
  return engine::Mathf::SaturatingToInt(static_cast<float>(min) + span * static_cast<float>(NextDouble()));
}

int32_t MathUtils::Random(int32_t max) {
  return engine::Mathf::SaturatingToInt(static_cast<double>(max) * NextDouble());
}

float MathUtils::GetAngleVector2(float x, float y) {
  if (y == 0.0f) return x > 0.0f ? 90.0f : -90.0f;
  // The angle to the y axis within one quadrant; the signs then place it: (1, 1) gives 45, (1, -1)
  // 135, (-1, -1) 225 and (-1, 1) 315.
  const float a = RadToDeg(std::atan(std::fabs(x / y)));
  if (x >= 0.0f) return y > 0.0f ? a : 180.0f - a;
  return y < 0.0f ? 180.0f + a : 360.0f - a;
}

float MathUtils::AngleFromTo(float x1, float y1, float x2, float y2) {
  return Constrain2Pi(std::atan2(y2, x2) - std::atan2(y1, x1));
}

float MathUtils::AngleBetween(float x1, float y1, float x2, float y2) {
  // A quarter turn clockwise arrives as about 4.712, becomes -1.571 and is returned as 1.571.
  return std::fabs(ConstrainPI(AngleFromTo(x1, y1, x2, y2)));
}

float MathUtils::AngleFromToInAbsPi(engine::Vector2 from, engine::Vector2 to) {
  // Two atan2 results differ by at most one turn, so ConstrainPI's single correction is enough.
  return std::fabs(ConstrainPI(std::atan2(to.y, to.x) - std::atan2(from.y, from.x)));
}

void MathUtils::Rotate(float& outX, float& outY, float x, float y, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // The inputs are copies, so a caller may pass the same variables as input and output.
  outX = x * c - y * s;
  outY = x * s + y * c;
}

engine::Vector2 MathUtils::Rotate(engine::Vector2 v, float angle) {
  engine::Vector2 out;
  Rotate(out.x, out.y, v.x, v.y, angle);
  return out;
}

engine::Vector2 MathUtils::Bezier(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2, float t) {
  const float u = 1.0f - t;
  // At t = 0.5 the points weigh 1/4, 1/2 and 1/4. t is not clamped; values outside 0 to 1 extend
  // the curve.
  return u * (u * p0 + t * p1) + t * (u * p1 + t * p2);
}

engine::Vector3 MathUtils::Bezier(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                  float t) {
  const float u = 1.0f - t;
  return u * (u * p0 + t * p1) + t * (u * p1 + t * p2);
}
