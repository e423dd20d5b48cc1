/*
 * Checks the float Color type: constants, channel arithmetic, tolerant equality and interpolation.
 * Arithmetic doesn't clamp, so sums may exceed 1, and alpha is treated like the other channels
 * throughout.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include "MathTestSupport.h"

using engine::Color;
using engine::Vector4;

namespace {

TEST(Color, Constants) {
  EXPECT_EQ(Color::white, Color(1, 1, 1, 1));
  EXPECT_EQ(Color::black, Color(0, 0, 0, 1));
  // The three-argument constructor sets alpha to 1, which the opaque constants here depend on.
  EXPECT_EQ(Color::red, Color(1, 0, 0));
  EXPECT_EQ(Color::green, Color(0, 1, 0));
  EXPECT_EQ(Color::blue, Color(0, 0, 1));
  EXPECT_EQ(Color::clear, Color(0, 0, 0, 0));
  EXPECT_EQ(Color::yellow, Color(1, 1, 0));
  EXPECT_EQ(Color::cyan, Color(0, 1, 1));
  EXPECT_EQ(Color::magenta, Color(1, 0, 1));
  EXPECT_EQ(Color::gray, Color::grey);
  EXPECT_EQ(Color(0.2f, 0.3f, 0.4f).a, 1.0f);
}

TEST(Color, ArithmeticIsPerChannel) {
  const Color c(0.2f, 0.4f, 0.6f, 0.8f);
  EXPECT_EQ(c + c, Color(0.4f, 0.8f, 1.2f, 1.6f));
  EXPECT_EQ(c - c, Color::clear);
  EXPECT_EQ(c * Color(0.5f, 1, 0, 1), Color(0.1f, 0.4f, 0, 0.8f));
  EXPECT_EQ(c * 0.5f, Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(c / 2.0f, Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(Vector4(c), Vector4(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_EQ(Color(Vector4(1, 0, 0, 1)), Color::red);
}

TEST(Color, EqualityIsApproximate) {
  // A difference of 0.000001 counts as equal and 0.0001 does not. The other tests lean on this
  // tolerance, since products such as 0.2f * 0.5f may be off by a rounding error.
  EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f) == Color(0.500001f, 0.5f, 0.5f));
  EXPECT_FALSE(Color(0.5f, 0.5f, 0.5f) == Color(0.5001f, 0.5f, 0.5f));
  EXPECT_TRUE(Color::white != Color(1, 1, 1, 0.99f));
}

TEST(Color, LerpClampsUnclampedExtrapolates) {
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  // Alpha is interpolated too, from 0 to 1, hence 0.25.
  EXPECT_EQ(Color::Lerp(Color::clear, Color::red, 0.25f), Color(0.25f, 0, 0, 0.25f));
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3.0f), Color::white);
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, -3.0f), Color::black);
  // Each colour channel goes to 0 + 2 * 0.5 = 1, while alpha stays at 1 because both ends have it.
  EXPECT_EQ(Color::LerpUnclamped(Color::black, Color(0.5f, 0.5f, 0.5f), 2.0f), Color::white);
}

}  // namespace
