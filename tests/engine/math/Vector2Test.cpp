/*
 * Checks the float 2D vector through its constants, operators and static helpers, with small
 * inputs whose results can be worked out by hand. Vector2's own equality is approximate, so
 * EXPECT_EQ on vectors tolerates rounding, while EXPECT_EQ on a single float is exact. The tests
 * hold no shared state.
 */
#include "engine/math/Vector2.h"

#include <gtest/gtest.h>

#include "MathTestSupport.h"

using engine::Vector2;

namespace {

TEST(Vector2, ConstantsAndArithmetic) {
  EXPECT_EQ(Vector2::up, Vector2(0, 1));
  EXPECT_EQ(Vector2::down, Vector2(0, -1));
  EXPECT_EQ(Vector2::left, Vector2(-1, 0));
  EXPECT_EQ(Vector2::right, Vector2(1, 0));
  EXPECT_EQ(Vector2::one, Vector2(1, 1));
  EXPECT_EQ(Vector2::zero, Vector2());
  Vector2 v(1, 2);
  EXPECT_EQ(v + Vector2(2, 3), Vector2(3, 5));
  EXPECT_EQ(v - Vector2(2, 3), Vector2(-1, -1));
  EXPECT_EQ(v * Vector2(2, 3), Vector2(2, 6));
  EXPECT_EQ(Vector2(6, 6) / Vector2(2, 3), Vector2(3, 2));
  EXPECT_EQ(3.0f * v, Vector2(3, 6));
  v -= Vector2(1, 1);
  v /= 0.5f;
  // (1, 2) - (1, 1) is (0, 1), and dividing by 0.5 doubles it to (0, 2).
  EXPECT_EQ(v, Vector2(0, 2));
  v[0] = 4;
  EXPECT_EQ(v[0], 4.0f);
  EXPECT_EQ(v[1], 2.0f);
}

TEST(Vector2, EqualityIsApproximate) {
  // A gap of about 1e-6 still counts as equal and one of about 1e-4 does not.
  EXPECT_TRUE(Vector2(1, 1) == Vector2(1.000001f, 1));
  EXPECT_FALSE(Vector2(1, 1) == Vector2(1.0001f, 1));
}

TEST(Vector2, MagnitudeNormalizeAndDistance) {
  EXPECT_FLOAT_EQ(Vector2(3, 4).magnitude(), 5.0f);
  EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
  // Too short to give a dependable direction, so the result is zero and not a unit vector.
  EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero);
  Vector2 v(0, 9);
  v.Normalize();
  EXPECT_EQ(v, Vector2::up);
  EXPECT_FLOAT_EQ(Vector2::Distance(Vector2(1, 1), Vector2(4, 5)), 5.0f);
}

TEST(Vector2, InterpolationAndSteps) {
  EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(4, 8), 0.25f), Vector2(1, 2));
  // Lerp clamps t, so 3 acts as 1 and gives the end point; LerpUnclamped below goes past it.
  EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(4, 8), 3.0f), Vector2(4, 8));
  EXPECT_EQ(Vector2::LerpUnclamped(Vector2(0, 0), Vector2(4, 8), 2.0f), Vector2(8, 16));
  // The target is 5 away, so a step of 1 covers a fifth of (3, 4). The next line's step equals the
  // distance and lands on the target.
  EXPECT_EQ(Vector2::MoveTowards(Vector2(0, 0), Vector2(3, 4), 1), Vector2(0.6f, 0.8f));
  EXPECT_EQ(Vector2::MoveTowards(Vector2(0, 0), Vector2(3, 4), 5), Vector2(3, 4));
  EXPECT_EQ(Vector2::ClampMagnitude(Vector2(3, 4), 1), Vector2(0.6f, 0.8f));
}

TEST(Vector2, DotMinMaxReflectPerpendicular) {
  EXPECT_EQ(Vector2::Dot(Vector2(1, 2), Vector2(3, -4)), -5.0f);
  EXPECT_EQ(Vector2::Min(Vector2(1, 5), Vector2(2, 4)), Vector2(1, 4));
  EXPECT_EQ(Vector2::Max(Vector2(1, 5), Vector2(2, 4)), Vector2(2, 5));
  EXPECT_EQ(Vector2::Scale(Vector2(1, 5), Vector2(2, 4)), Vector2(2, 20));
  // The dot with up is -1, so taking away twice that along the normal turns y from -1 to 1.
  EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up), Vector2(1, 1));
  // The quarter turn is counter-clockwise, from +x to +y.
  EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
}

TEST(Vector2, AnglesInDegrees) {
  EXPECT_NEAR(Vector2::Angle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::Angle(Vector2::right, Vector2::left), 180.0f, 1e-4f);
  EXPECT_NEAR(Vector2::Angle(Vector2::right, Vector2(1, -1)), 45.0f, 1e-4f);
  // A zero vector has no direction; the angle is then 0 and not NaN.
  EXPECT_EQ(Vector2::Angle(Vector2::zero, Vector2::up), 0.0f);
  // Counter-clockwise turns are positive, so the clockwise turn to down gives -90.
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::down), -90.0f, 1e-4f);
}

}  // namespace
