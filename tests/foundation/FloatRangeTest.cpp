#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/FloatRange.h"

TEST(FloatRange, AddValueAndIntegerBounds) {
  FloatRange range;
  range.AddValue(2.5f);
  EXPECT_EQ(range.Min(), 2.5f);
  EXPECT_EQ(range.Max(), 2.5f);
  EXPECT_EQ(range.IMin(), 1);
  EXPECT_EQ(range.IMax(), 3);
  range.AddValue(-2.5f);
  EXPECT_EQ(range.IMin(), -3);
  EXPECT_EQ(range.IMax(), 3);
  range.AddValue(std::nanf(""));  // compares false both ways: no change
  EXPECT_EQ(range.Min(), -2.5f);
  EXPECT_EQ(range.Max(), 2.5f);
}

TEST(FloatRange, EmptyAndHugeRangesSaturate) {
  const FloatRange empty;
  EXPECT_EQ(empty.Min(), std::numeric_limits<float>::max());
  EXPECT_EQ(empty.Max(), -std::numeric_limits<float>::max());
  EXPECT_EQ(empty.IMin(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(empty.IMax(), std::numeric_limits<int32_t>::min());

  FloatRange huge;
  huge.AddValue(-1e20f);
  huge.AddValue(1e20f);
  EXPECT_EQ(huge.IMin(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(huge.IMax(), std::numeric_limits<int32_t>::max());
}

TEST(FloatRange, AdditionWidensAndAnswersTheLeftRange) {
  FloatRange left;
  left.AddValue(1.0f);
  FloatRange right;
  right.AddValue(-4.0f);
  right.AddValue(7.0f);
  FloatRange& sum = left + right;
  EXPECT_EQ(&sum, &left);
  EXPECT_EQ(left.Min(), -4.0f);
  EXPECT_EQ(left.Max(), 7.0f);
  EXPECT_EQ(right.Min(), -4.0f);  // the right range is untouched

  // An empty right range carries the float extremes, which spread the left over everything.
  left + FloatRange();
  EXPECT_EQ(left.Min(), -std::numeric_limits<float>::max());
  EXPECT_EQ(left.Max(), std::numeric_limits<float>::max());
}
