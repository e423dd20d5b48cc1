/*
 * Pins the numeric contract of the Mathf helpers with literal inputs and expected results.
 * Conversions, rounding, wrapping and angles run through tables whose input is printed on failure.
 * Exact equality is used where a result must be hit precisely, such as a clamped end or a
 * saturated integer, and a tolerance where rounding may differ. The SmoothDamp test feeds value
 * and velocity from one call into the next, while the noise tests use a grid, pinned points and
 * extreme coordinates.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using engine::Mathf;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

TEST(Mathf, SaturatingToIntTruncatesTowardZeroAndSaturates) {
  struct Case {
    float in;
    int32_t out;
  };
  // Floats near 2^31 are 128 apart, so 2147483520 is the largest float that still fits in int32_t;
  // the next one, 2147483648, must saturate. NaN maps to 0.
  const Case cases[] = {
      {0.0f, 0},          {2.9f, 2},        {-2.9f, -2},        {-0.5f, 0},
      {kNaN, 0},          {kInf, kIntMax},  {-kInf, kIntMin},   {3e9f, kIntMax},
      {-3e9f, kIntMin},   {2147483520.0f, 2147483520},          {2147483648.0f, kIntMax},
      {-2147483648.0f, kIntMin},
  };
  for (const Case& c : cases) EXPECT_EQ(Mathf::SaturatingToInt(c.in), c.out) << "input " << c.in;

  struct DCase {
    double in;
    int32_t out;
  };
  // A double can hold fractions next to the integer limits: 2147483647.9 truncates to the maximum
  // while still in range, whereas 2147483648.0 gets there by saturating.
  const DCase dcases[] = {
      {2147483647.9, kIntMax},  {2147483648.0, kIntMax},  {-2147483648.9, kIntMin},
      {-2147483649.0, kIntMin}, {-1e300, kIntMin},        {1e300, kIntMax},
      {static_cast<double>(kNaN), 0},                     {-7.99, -7},
  };
  for (const DCase& c : dcases) EXPECT_EQ(Mathf::SaturatingToInt(c.in), c.out) << "input " << c.in;
}

TEST(Mathf, RoundingHalvesGoToEven) {
  struct Case {
    float in;
    float round;
    int32_t roundToInt, floorToInt, ceilToInt;
  };
  // Ties go to the even neighbour: 1.5 and 2.5 both give 2. The -0.0f entry does not check the
  // sign of zero, because -0.0f == 0.0f.
  const Case cases[] = {
      {0.5f, 0.0f, 0, 0, 1},    {1.5f, 2.0f, 2, 1, 2},     {2.5f, 2.0f, 2, 2, 3},
      {-0.5f, -0.0f, 0, -1, 0}, {-1.5f, -2.0f, -2, -2, -1}, {-2.5f, -2.0f, -2, -3, -2},
      {2.4f, 2.0f, 2, 2, 3},    {2.6f, 3.0f, 3, 2, 3},     {-3.0f, -3.0f, -3, -3, -3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::Round(c.in), c.round) << c.in;
    EXPECT_EQ(Mathf::RoundToInt(c.in), c.roundToInt) << c.in;
    EXPECT_EQ(Mathf::FloorToInt(c.in), c.floorToInt) << c.in;
    EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceilToInt) << c.in;
  }
}

TEST(Mathf, ToIntConversionsSaturateOutOfRangeAndNaN) {
  // The braced list needs one common pointer type, so this loop compiles only while the three
  // functions share a signature and are not overloaded.
  for (auto convert : {&Mathf::RoundToInt, &Mathf::FloorToInt, &Mathf::CeilToInt}) {
    EXPECT_EQ(convert(kNaN), 0);
    EXPECT_EQ(convert(1e20f), kIntMax);
    EXPECT_EQ(convert(-1e20f), kIntMin);
    EXPECT_EQ(convert(kInf), kIntMax);
    EXPECT_EQ(convert(-kInf), kIntMin);
  }
}

TEST(Mathf, ClampLerpAndInverseLerp) {
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(Mathf::Clamp(7, 1, 4), 4);
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f);
  EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);
  EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
  EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
  EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
  // The range may run downwards: (12 - 20) / (10 - 20) = 0.8.
  EXPECT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.0f), 0.8f);
  // Equal ends would make the fraction 0 / 0; the expected answer is 0, not NaN.
  EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
}

TEST(Mathf, SignAbsMinMaxAndApproximately) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
  EXPECT_EQ(Mathf::Abs(-2.5f), 2.5f);
  EXPECT_EQ(Mathf::Abs(-7), 7);
  // The magnitude of the smallest int32_t is one more than the largest, so the result saturates
  // instead of overflowing.
  EXPECT_EQ(Mathf::Abs(kIntMin), kIntMax);
  EXPECT_EQ(Mathf::Min(2.0f, -1.0f), -1.0f);
  EXPECT_EQ(Mathf::Max(2, 9), 9);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  // The tolerance grows with the operands: a gap of 0.5 passes at one million, while a gap of
  // 0.0001 fails at 1. Near zero it is tighter still, so 1e-30 differs from 0.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
}

TEST(Mathf, RepeatAndPingPong) {
  struct Case {
    float t, length, repeat, pingPong;
  };
  // Repeat wraps into [0, length), so -1 with length 3 gives 2 and 3 gives 0. PingPong has a
  // period of twice the length: 4 has turned back from 3 and gives 2, and -4 wraps to 2 within the
  // period of 6.
  const Case cases[] = {
      {0.0f, 3.0f, 0.0f, 0.0f},  {1.0f, 3.0f, 1.0f, 1.0f},   {4.0f, 3.0f, 1.0f, 2.0f},
      {-1.0f, 3.0f, 2.0f, 1.0f}, {7.5f, 3.0f, 1.5f, 1.5f},   {6.0f, 3.0f, 0.0f, 0.0f},
      {3.0f, 3.0f, 0.0f, 3.0f},  {-4.0f, 3.0f, 2.0f, 2.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat) << c.t;
    EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong) << c.t;
  }
}

TEST(Mathf, AnglesTakeTheShortWayRound) {
  struct Case {
    float current, target, delta;
  };
  // Deltas lie within half a turn: 0 to 270 is 270 - 360 = -90. An exact half turn is reported as
  // +180, and whole turns in either input cancel out.
  const Case cases[] = {
      {0.0f, 90.0f, 90.0f},     {0.0f, 270.0f, -90.0f},   {350.0f, 10.0f, 20.0f},
      {10.0f, 350.0f, -20.0f},  {0.0f, 180.0f, 180.0f},   {-720.0f, 30.0f, 30.0f},
      {1080.0f, -45.0f, -45.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f) << c.current << " -> " << c.target;
  }
  // The result is not wrapped back: 350 plus half of the 20 degree delta is 360, not 0.
  EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
  EXPECT_NEAR(Mathf::LerpAngle(10.0f, 350.0f, 0.5f), 0.0f, 1e-4f);
  EXPECT_NEAR(Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f, 1e-4f);
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 20.0f, 15.0f), 365.0f, 1e-4f);
  // The remaining 30 degrees fit in the step, so the target comes back as given, 20 and not 380.
  // With a step of 15 above, the result continues from current to 365.
  EXPECT_EQ(Mathf::MoveTowardsAngle(350.0f, 20.0f, 45.0f), 20.0f);
}

TEST(Mathf, MoveTowardsStopsAtTarget) {
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
}

TEST(Mathf, SmoothStepEasesBetweenTheEnds) {
  EXPECT_EQ(Mathf::SmoothStep(2.0f, 4.0f, 0.0f), 2.0f);
  EXPECT_EQ(Mathf::SmoothStep(2.0f, 4.0f, 1.0f), 4.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(2.0f, 4.0f, 0.5f), 3.0f);
  // The easing curve is t * t * (3 - 2 * t): 0.0625 * 2.5 = 0.15625.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 1.0f, 0.25f), 0.15625f);
  EXPECT_EQ(Mathf::SmoothStep(2.0f, 4.0f, 7.0f), 4.0f);
}

TEST(Mathf, SmoothDampApproachesWithoutOvershootAndRespectsMaxSpeed) {
  float value = 0.0f, velocity = 0.0f;
  float previous = value;
  for (int i = 0; i < 200; ++i) {
    // SmoothDamp updates velocity through the argument, so the same variable must be passed on
    // every step.
    value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
    ASSERT_GE(value, previous) << "step " << i;
    ASSERT_LE(value, 10.0f) << "step " << i;
    previous = value;
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);

  // Moving fast towards the goal, it lands on it instead of passing it.
  velocity = 100.0f;
  // At 100 units per second, 0.1 s would cover about 10 units with the target 1 away. The result
  // must be exactly the target, with the velocity cleared so that the next call does not drift on.
  EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.3f, Mathf::Infinity, 0.1f), 1.0f);
  EXPECT_EQ(velocity, 0.0f);

  // Speed cap: one second at most 2 units per second covers no more than 2 units.
  velocity = 0.0f;
  value = 0.0f;
  for (int i = 0; i < 60; ++i) value = Mathf::SmoothDamp(value, 100.0f, velocity, 0.1f, 2.0f, 1.0f / 60.0f);
  EXPECT_LE(value, 2.0f + 1e-3f);
  // The lower bound keeps a value that barely moves from passing the speed cap check.
  EXPECT_GT(value, 1.0f);

  // No time passing changes nothing.
  velocity = 0.0f;
  EXPECT_EQ(Mathf::SmoothDamp(3.0f, 5.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 3.0f);
}

TEST(Mathf, PerlinNoiseStaysInRangeAndSpreads) {
  // Each starts at the opposite end of the range, so the first samples pull them inwards.
  float lo = 1.0f, hi = 0.0f;
  double sum = 0.0;
  int count = 0;
  for (int i = -200; i < 200; ++i) {
    for (int j = -200; j < 200; ++j) {
      // Fractional steps and offsets keep the samples from all landing on lattice points, where
      // the noise is 0.5 and would show no spread.
      const float v = Mathf::PerlinNoise(i * 0.137f + 0.01f, j * 0.091f - 0.3f);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
      lo = std::fmin(lo, v);
      hi = std::fmax(hi, v);
      sum += v;
      ++count;
    }
  }
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(hi, 0.8f);
  EXPECT_NEAR(sum / count, 0.5, 0.05);
}

TEST(Mathf, PerlinNoiseIsDeterministicAndSmooth) {
  // Pinned values: terrain heights are built from this function, so a change would move the map.
  EXPECT_NEAR(Mathf::PerlinNoise(0.3f, 0.7f), 0.3924507f, 1e-5f);
  EXPECT_NEAR(Mathf::PerlinNoise(12.25f, -3.5f), 0.3879395f, 1e-5f);
  EXPECT_NEAR(Mathf::PerlinNoise(-100.1f, 57.9f), 0.5983269f, 1e-5f);
  EXPECT_EQ(Mathf::PerlinNoise(5.3f, 1.1f), Mathf::PerlinNoise(5.3f, 1.1f));

  // Lattice points sit at the midpoint; neighbouring samples never jump.
  EXPECT_EQ(Mathf::PerlinNoise(0.0f, 0.0f), 0.5f);
  EXPECT_EQ(Mathf::PerlinNoise(-17.0f, 42.0f), 0.5f);
  for (int i = 0; i < 1000; ++i) {
    const float x = -50.0f + i * 0.1f, y = 3.3f + i * 0.05f;
    // A change below 0.01 over a step of 0.001 limits the slope to about 10 per unit, which
    // catches seams between cells.
    EXPECT_LT(std::fabs(Mathf::PerlinNoise(x, y) - Mathf::PerlinNoise(x + 1e-3f, y)), 0.01f) << x;
  }
}

TEST(Mathf, PerlinNoiseHandlesHugeAndNonFiniteCoordinates) {
  // At 1e10 neighbouring floats are 1024 apart, so no fraction is left, and 3e38 exceeds every
  // standard integer type. Only the output range is checked here.
  for (float x : {1e10f, -1e10f, 3e38f, -3e38f}) {
    const float v = Mathf::PerlinNoise(x, 0.25f);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_EQ(Mathf::PerlinNoise(kNaN, 1.0f), 0.5f);
  EXPECT_EQ(Mathf::PerlinNoise(1.0f, kInf), 0.5f);
}

}  // namespace
