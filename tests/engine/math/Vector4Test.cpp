/*
 * Checks the four-component vector: arithmetic, conversion to and from the smaller vectors, and
 * the same helpers for projection, interpolation and stepping. Vector comparisons are approximate,
 * as the last two checks of the first test show.
 */
#include "engine/math/Vector4.h"

#include <gtest/gtest.h>

#include "MathTestSupport.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

TEST(Vector4, ArithmeticAndConversions) {
  const Vector4 v(1, 2, 3, 4);
  EXPECT_EQ(v + Vector4::one, Vector4(2, 3, 4, 5));
  EXPECT_EQ(v - Vector4::one, Vector4(0, 1, 2, 3));
  EXPECT_EQ(-v, Vector4(-1, -2, -3, -4));
  EXPECT_EQ(v * 2.0f, Vector4(2, 4, 6, 8));
  EXPECT_EQ(v / 2.0f, Vector4(0.5f, 1, 1.5f, 2));
  EXPECT_EQ(v[3], 4.0f);
  EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1), Vector4(1, 2, 3, 1));
  // Without an explicit w the widened vector gets 0.
  EXPECT_EQ(Vector4(Vector3(1, 2, 3)).w, 0.0f);
  // Narrowing simply drops w; x, y and z are not divided by it, or 1 would have become 0.25.
  EXPECT_EQ(Vector3(v), Vector3(1, 2, 3));
  EXPECT_EQ(Vector2(v), Vector2(1, 2));
  EXPECT_TRUE(v == Vector4(1, 2, 3, 4.000001f));
  EXPECT_FALSE(v == Vector4(1, 2, 3, 4.0001f));
}

TEST(Vector4, MagnitudeDotProjectAndInterpolation) {
  const Vector4 v(1, 2, 2, 4);
  // 1 + 4 + 4 + 16 = 25, so the length is 5.
  EXPECT_FLOAT_EQ(v.magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(v.normalized().magnitude(), 1.0f);
  EXPECT_EQ(Vector4(1e-6f, 0, 0, 0).normalized(), Vector4::zero);
  EXPECT_EQ(Vector4::Dot(v, Vector4(1, 1, 1, 1)), 9.0f);
  // The dot 8 over the squared length 4 is 2, which scales (0, 0, 0, 2) to (0, 0, 0, 4).
  EXPECT_EQ(Vector4::Project(v, Vector4(0, 0, 0, 2)), Vector4(0, 0, 0, 4));
  EXPECT_EQ(Vector4::Project(v, Vector4::zero), Vector4::zero);
  EXPECT_EQ(Vector4::Lerp(Vector4::zero, v, 2.0f), v);
  EXPECT_EQ(Vector4::LerpUnclamped(Vector4::zero, v, 2.0f), v * 2.0f);
  // v is 5 long, so a step of 2.5 from zero stops halfway.
  EXPECT_EQ(Vector4::MoveTowards(Vector4::zero, v, 2.5f), v * 0.5f);
  EXPECT_EQ(Vector4::Scale(v, Vector4(2, 2, 2, 0.5f)), Vector4(2, 4, 4, 2));
  EXPECT_EQ(Vector4::Min(v, Vector4(2, 0, 2, 9)), Vector4(1, 0, 2, 4));
  EXPECT_EQ(Vector4::Max(v, Vector4(2, 0, 2, 9)), Vector4(2, 2, 2, 9));
  EXPECT_FLOAT_EQ(Vector4::Distance(v, Vector4(1, 2, 2, 0)), 4.0f);
}

}  // namespace
