/*
 * Pins down the integer 2D vector: exact arithmetic, wrapping at the int32 limits, clamping,
 * conversion from float vectors and use as a hash key. The tests share only the two limit
 * constants, so they do not depend on the order they run in.
 */
#include "engine/math/Vector2Int.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "MathTestSupport.h"

using engine::Vector2;
using engine::Vector2Int;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(Vector2Int, ArithmeticIsExact) {
  const Vector2Int a(3, -4);
  EXPECT_EQ(a + Vector2Int(1, 1), Vector2Int(4, -3));
  EXPECT_EQ(a - Vector2Int(1, 1), Vector2Int(2, -5));
  EXPECT_EQ(-a, Vector2Int(-3, 4));
  EXPECT_EQ(a * 3, Vector2Int(9, -12));
  EXPECT_EQ(a * Vector2Int(2, 2), Vector2Int(6, -8));
  // 3 * 3 + (-4) * (-4) = 25, so the magnitude and the distance from the origin below are 5.
  EXPECT_EQ(a.sqrMagnitude(), 25);
  EXPECT_FLOAT_EQ(a.magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(Vector2Int::Distance(Vector2Int(0, 0), a), 5.0f);
  EXPECT_EQ(Vector2Int::Min(a, Vector2Int(0, 0)), Vector2Int(0, -4));
  EXPECT_EQ(Vector2Int::Max(a, Vector2Int(0, 0)), Vector2Int(3, 0));
  EXPECT_EQ(Vector2Int::up + Vector2Int::right, Vector2Int::one);
  EXPECT_EQ(Vector2Int::down + Vector2Int::left, -Vector2Int::one);
  EXPECT_EQ(Vector2(a), Vector2(3, -4));
  EXPECT_NE(a, Vector2Int(3, 4));
}

TEST(Vector2Int, OverflowWrapsInsteadOfBeingUndefined) {
  EXPECT_EQ(Vector2Int(kMax, 0) + Vector2Int(1, 0), Vector2Int(kMin, 0));
  // 2^31 is one more than kMax, so the negated minimum has no int32 value and wraps back to
  // itself.
  EXPECT_EQ(-Vector2Int(kMin, 0), Vector2Int(kMin, 0));
  // 2 * (2^31 - 1) is 2^32 - 2, which is -2 modulo 2^32.
  EXPECT_EQ(Vector2Int(kMax, 2) * 2, Vector2Int(-2, 4));
  EXPECT_EQ(Vector2Int(kMin, 0) - Vector2Int(1, 0), Vector2Int(kMax, 0));
  // The float distance does not overflow.
  EXPECT_FLOAT_EQ(Vector2Int::Distance(Vector2Int(kMin, 0), Vector2Int(kMax, 0)), 4294967295.0f);
}

TEST(Vector2Int, ClampAndConversionsFromFloat) {
  Vector2Int v(10, -10);
  // Clamps in place and per component: 10 is cut to 5, -10 is raised to 0.
  v.Clamp(Vector2Int(0, 0), Vector2Int(5, 5));
  EXPECT_EQ(v, Vector2Int(5, 0));
  EXPECT_EQ(Vector2Int::FloorToInt(Vector2(1.5f, -1.5f)), Vector2Int(1, -2));
  EXPECT_EQ(Vector2Int::CeilToInt(Vector2(1.5f, -1.5f)), Vector2Int(2, -1));
  // Halves go to the even neighbour: 2.5 gives 2 and -3.5 gives -4.
  EXPECT_EQ(Vector2Int::RoundToInt(Vector2(2.5f, -3.5f)), Vector2Int(2, -4));
  // A float too large for int32 saturates at kMax and NaN becomes 0; a plain cast of either would
  // be undefined.
  EXPECT_EQ(Vector2Int::RoundToInt(Vector2(1e20f, std::nanf(""))), Vector2Int(kMax, 0));
}

TEST(Vector2Int, UsableAsHashKey) {
  std::unordered_set<Vector2Int> cells;
  for (int x = -20; x < 20; ++x) {
    for (int y = -20; y < 20; ++y) cells.insert(Vector2Int(x, y));
  }
  // 40 x 40 distinct cells, from -20 to 19 on both axes.
  EXPECT_EQ(cells.size(), 1600u);
  EXPECT_EQ(cells.count(Vector2Int(-20, 19)), 1u);
  EXPECT_EQ(cells.count(Vector2Int(20, 0)), 0u);
}

}  // namespace
