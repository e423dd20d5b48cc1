/*
 * Fixes the conventions of the float 3D vector that other code can lean on: axis directions and
 * handedness, approximate equality, what happens to vectors too short to normalize, and angles in
 * degrees. Vector EXPECT_EQ checks go through the approximate operator tested here, so they allow
 * tiny rounding errors. Near is used where a test states its own tolerance.
 */
#include "engine/math/Vector3.h"

#include <gtest/gtest.h>

#include "MathTestSupport.h"

using engine::Vector2;
using engine::Vector3;
using math_test::Near;

namespace {

TEST(Vector3, ConstantsFollowLeftHandedYUpZForward) {
  EXPECT_EQ(Vector3::up, Vector3(0, 1, 0));
  EXPECT_EQ(Vector3::down, Vector3(0, -1, 0));
  EXPECT_EQ(Vector3::right, Vector3(1, 0, 0));
  EXPECT_EQ(Vector3::left, Vector3(-1, 0, 0));
  EXPECT_EQ(Vector3::forward, Vector3(0, 0, 1));
  EXPECT_EQ(Vector3::back, Vector3(0, 0, -1));
  EXPECT_EQ(Vector3::one, Vector3(1, 1, 1));
  EXPECT_EQ(Vector3::zero, Vector3());
  // Left-handed: right x up = forward.
  EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
  // Going round the cycle right, up, forward keeps the sign positive; swapping the two operands
  // would negate the result.
  EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
  EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
}

TEST(Vector3, EqualityIsApproximateBySquaredDistance) {
  const Vector3 a(1, 2, 3);
  EXPECT_TRUE(a == Vector3(1.000001f, 2, 3));    // squared distance 1e-12
  EXPECT_TRUE(a == Vector3(1, 2, 3.000009f));    // about 8e-11
  EXPECT_FALSE(a == Vector3(1, 2, 3.00002f));    // about 4e-10
  EXPECT_TRUE(a != Vector3(1.001f, 2, 3));
  const Vector3 nan(std::nanf(""), 0, 0);
  // Comparisons with NaN are false, so this vector is not equal even to itself. A NaN in a result
  // therefore cannot slip through an EXPECT_EQ.
  EXPECT_FALSE(nan == nan);
}

TEST(Vector3, ArithmeticAndIndexing) {
  Vector3 v(1, 2, 3);
  EXPECT_EQ(v + Vector3(1, 1, 1), Vector3(2, 3, 4));
  EXPECT_EQ(v - Vector3(1, 1, 1), Vector3(0, 1, 2));
  EXPECT_EQ(-v, Vector3(-1, -2, -3));
  EXPECT_EQ(v * 2.0f, Vector3(2, 4, 6));
  EXPECT_EQ(2.0f * v, Vector3(2, 4, 6));
  EXPECT_EQ(v / 2.0f, Vector3(0.5f, 1, 1.5f));
  v += Vector3(1, 0, 0);
  v *= 3.0f;
  // (1 + 1, 2, 3) * 3 = (6, 6, 9).
  EXPECT_EQ(v, Vector3(6, 6, 9));
  v[1] = 7;
  EXPECT_EQ(v[0], 6.0f);
  EXPECT_EQ(v[1], 7.0f);
  EXPECT_EQ(v[2], 9.0f);
  EXPECT_EQ(Vector3(Vector2(1, 2), 3), Vector3(1, 2, 3));
  // Converting down to Vector2 drops z.
  EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
}

TEST(Vector3, MagnitudeAndNormalization) {
  const Vector3 v(3, 4, 12);
  // 9 + 16 + 144 = 169, the square of 13.
  EXPECT_FLOAT_EQ(v.magnitude(), 13.0f);
  EXPECT_FLOAT_EQ(v.sqrMagnitude(), 169.0f);
  EXPECT_TRUE(Near(v.normalized(), Vector3(3.0f / 13, 4.0f / 13, 12.0f / 13), 1e-6f));
  EXPECT_FLOAT_EQ(Vector3::Normalize(v).magnitude(), 1.0f);
  // The member Normalize changes its object, whereas normalized() and the static Normalize return
  // the result; v is const and stays usable for the comparison.
  Vector3 w = v;
  w.Normalize();
  EXPECT_EQ(w, v.normalized());
  // Below 1e-5 in length there is no reliable direction.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero);
  EXPECT_EQ(Vector3::zero.normalized(), Vector3::zero);
  // Twice the 1e-5 limit, so short as it is, this one still gets unit length.
  EXPECT_FLOAT_EQ(Vector3(2e-5f, 0, 0).normalized().x, 1.0f);
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(Vector3, DotCrossScaleMinMax) {
  // 4 - 10 + 18 = 12.
  EXPECT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
  EXPECT_EQ(Vector3::Cross(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(-3, 6, -3));
  EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
  EXPECT_EQ(Vector3::Min(Vector3(1, 5, -3), Vector3(2, 4, -6)), Vector3(1, 4, -6));
  EXPECT_EQ(Vector3::Max(Vector3(1, 5, -3), Vector3(2, 4, -6)), Vector3(2, 5, -3));
}

TEST(Vector3, LerpClampsUnclampedExtrapolates) {
  const Vector3 a(0, 0, 0), b(10, 20, -10);
  EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(5, 10, -5));
  // t is held to 0..1, so 1.5 gives b and, on the next line, -1 gives a.
  EXPECT_EQ(Vector3::Lerp(a, b, 1.5f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 1.5f), Vector3(15, 30, -15));
}

TEST(Vector3, MoveTowardsStepsAndLands) {
  const Vector3 a(0, 0, 0), b(0, 0, 10);
  EXPECT_EQ(Vector3::MoveTowards(a, b, 3), Vector3(0, 0, 3));
  // A step equal to the distance, or longer as on the next line, ends on the target and does not
  // overshoot.
  EXPECT_EQ(Vector3::MoveTowards(a, b, 10), b);
  EXPECT_EQ(Vector3::MoveTowards(a, b, 50), b);
  // The distance is 0 here, so there is no direction to step in; the target itself comes back.
  EXPECT_EQ(Vector3::MoveTowards(b, b, 1), b);
  EXPECT_EQ(Vector3::MoveTowards(a, b, -2), Vector3(0, 0, -2));  // negative steps move away
}

TEST(Vector3, ProjectionsAndReflection) {
  const Vector3 v(3, 4, 5);
  // The length of the axis does not matter: the dot 8 over the squared length 4 is 2, and 2 * (0,
  // 2, 0) is (0, 4, 0).
  EXPECT_EQ(Vector3::Project(v, Vector3(0, 2, 0)), Vector3(0, 4, 0));
  // A zero axis would mean dividing by 0; the result is the zero vector.
  EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
  // Removes the part along the normal, again whatever the normal's length, leaving x and z.
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3(0, 5, 0)), Vector3(3, 0, 5));
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2));
  // A vector already shorter than the limit is left as it is, not stretched to it.
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2), Vector3(0, 1, 0));
}

TEST(Vector3, AnglesInDegrees) {
  // A pair of directions, which need not have unit length, and the expected unsigned angle between
  // them in degrees.
  struct Case {
    Vector3 from, to;
    float angle;
  };
  const Case cases[] = {
      {Vector3::forward, Vector3::right, 90.0f},
      {Vector3::forward, Vector3::back, 180.0f},
      {Vector3::forward, Vector3(0, 0, 5), 0.0f},
      {Vector3(1, 0, 0), Vector3(1, 1, 0), 45.0f},
      {Vector3(1, 0, 0), Vector3(-1, 1, 0), 135.0f},
      {Vector3::zero, Vector3::up, 0.0f},
      // Nearly parallel: still resolved, where an acos of the dot would give 0.
      {Vector3(1, 0, 0), Vector3(1, 1e-4f, 0), 1e-4f * 57.29578f},
  };
  for (const Case& c : cases) {
    // The nearly parallel case expects about 0.0057 degrees, well above this tolerance, so an
    // answer of 0 would fail.
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-4f);
  }
  // The sign follows the axis: forward x right is up, so this turn is positive about up and the
  // one to left is negative.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f, 1e-4f);
}

}  // namespace
