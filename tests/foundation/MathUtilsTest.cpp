#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/MathUtils.h"

namespace {
constexpr float kPi = MathUtils::PI;
constexpr float kTwoPi = MathUtils::TwoPI;
}  // namespace

TEST(MathUtils, ConstrainPICorrectsOnceEachWay) {
  EXPECT_FLOAT_EQ(MathUtils::ConstrainPI(4.0f), 4.0f - 2.0f * kPi);
  EXPECT_FLOAT_EQ(MathUtils::ConstrainPI(-10.0f), -10.0f + 2.0f * kPi);  // still below -PI
  EXPECT_FLOAT_EQ(MathUtils::ConstrainPI(kPi), -kPi);                    // PI itself is outside
  EXPECT_FLOAT_EQ(MathUtils::ConstrainPI(-kPi), -kPi);
  EXPECT_FLOAT_EQ(MathUtils::ConstrainPI(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(MathUtils::ParseAngleToRadians(270.0f), -kPi / 2.0f);
}

TEST(MathUtils, Constrain2PiLandsInOneTurn) {
  EXPECT_FLOAT_EQ(MathUtils::Constrain2Pi(-0.5f), kTwoPi - 0.5f);
  EXPECT_FLOAT_EQ(MathUtils::Constrain2Pi(7.0f), 7.0f - kTwoPi);
  EXPECT_EQ(MathUtils::Constrain2Pi(kTwoPi), 0.0f);
  EXPECT_EQ(MathUtils::Constrain2Pi(-kTwoPi), 0.0f);
  EXPECT_NEAR(MathUtils::Constrain2Pi(-20.0f), -20.0f + 4.0f * kTwoPi, 1e-5f);
  EXPECT_NEAR(MathUtils::Constrain2Pi(30.0f), 30.0f - 4.0f * kTwoPi, 1e-5f);
}

TEST(MathUtils, GetAngleVector2IsACompassAngle) {
  struct Case {
    float x, y, degrees;
  };
  const Case cases[] = {{0, 1, 0},     {1, 0, 90},   {0, -1, 180}, {-1, 0, -90}, {0, 0, -90},
                        {-1, 1, 315},  {1, 1, 45},   {1, -1, 135}, {-1, -1, 225}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(MathUtils::GetAngleVector2(c.x, c.y), c.degrees) << c.x << "," << c.y;
}

TEST(MathUtils, AnglesBetweenVectors) {
  EXPECT_FLOAT_EQ(MathUtils::AngleFromTo(1, 0, 0, 1), kPi / 2.0f);
  EXPECT_FLOAT_EQ(MathUtils::AngleFromTo({0, 1}, {1, 0}), 3.0f * kPi / 2.0f);
  EXPECT_FLOAT_EQ(MathUtils::AngleBetween(0, 1, 1, 0), kPi / 2.0f);
  EXPECT_FLOAT_EQ(MathUtils::AngleFromToInAbsPi({0, 1}, {1, 0}), kPi / 2.0f);
  EXPECT_FLOAT_EQ(MathUtils::AngleFromToInAbsPi({1, 0}, {-1, -0.0001f}), kPi - 0.0001f);
}

TEST(MathUtils, RotateAndBezier) {
  float x = 0, y = 0;
  MathUtils::Rotate(x, y, 1, 0, kPi / 2.0f);
  EXPECT_NEAR(x, 0.0f, 1e-6f);
  EXPECT_NEAR(y, 1.0f, 1e-6f);
  const engine::Vector2 r = MathUtils::Rotate(engine::Vector2(0, 2), kPi);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, -2.0f, 1e-6f);

  const engine::Vector2 mid = MathUtils::Bezier(engine::Vector2(0, 0), engine::Vector2(1, 2), engine::Vector2(2, 0), 0.5f);
  EXPECT_FLOAT_EQ(mid.x, 1.0f);
  EXPECT_FLOAT_EQ(mid.y, 1.0f);
  const engine::Vector3 end = MathUtils::Bezier(engine::Vector3(0, 0, 0), engine::Vector3(1, 2, 3), engine::Vector3(4, 5, 6), 1.0f);
  EXPECT_FLOAT_EQ(end.z, 6.0f);
  EXPECT_FLOAT_EQ(MathUtils::Bezier(engine::Vector3(0, 0, 0), engine::Vector3(1, 2, 3), engine::Vector3(4, 5, 6), 0.0f).x, 0.0f);
}

TEST(MathUtils, RandomValuesStayInTheirRanges) {
  // Many draws: a bound that is ever crossed fails the test.
  for (int i = 0; i < 2000; ++i) {
    const int32_t small = MathUtils::Random(3, 7);
    EXPECT_GE(small, 3);
    EXPECT_LE(small, 7);
    const int32_t upTo = MathUtils::Random(10);
    EXPECT_GE(upTo, 0);
    EXPECT_LT(upTo, 10);
    const float f = MathUtils::Random(-2.0f, 2.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 2.0f);
    EXPECT_GE(MathUtils::Random(5.0f), 0.0f);
    EXPECT_FALSE(MathUtils::RandomBool(0.0));
    EXPECT_TRUE(MathUtils::RandomBool(1.0));
    // A range wider than int32 differences can hold still stays inside its bounds.
    const int32_t wide = MathUtils::Random(std::numeric_limits<int32_t>::min() + 1, std::numeric_limits<int32_t>::max());
    EXPECT_GE(wide, std::numeric_limits<int32_t>::min() + 1);
  }
}
