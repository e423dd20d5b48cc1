/*
 * Pins down the integer 3D vector in the same terms as a maintainer would check by hand: exact
 * arithmetic, wrapping at the int32 limits, clamping, rounding from floats and hashing. The tests
 * stand alone and share only the two limit constants.
 */
#include "engine/math/Vector3Int.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "MathTestSupport.h"

using engine::Vector3;
using engine::Vector3Int;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(Vector3Int, ArithmeticIsExact) {
  const Vector3Int a(1, -2, 2);
  EXPECT_EQ(a + Vector3Int::one, Vector3Int(2, -1, 3));
  EXPECT_EQ(a - Vector3Int::one, Vector3Int(0, -3, 1));
  EXPECT_EQ(-a, Vector3Int(-1, 2, -2));
  EXPECT_EQ(a * 2, Vector3Int(2, -4, 4));
  EXPECT_EQ(Vector3Int::Scale(a, Vector3Int(3, 3, -1)), Vector3Int(3, -6, -2));
  // 1 + 4 + 4 = 9, which makes the magnitude exactly 3.
  EXPECT_EQ(a.sqrMagnitude(), 9);
  EXPECT_FLOAT_EQ(a.magnitude(), 3.0f);
  // The two points differ only in z, 2 against -1, so the distance is 3.
  EXPECT_FLOAT_EQ(Vector3Int::Distance(a, Vector3Int(1, -2, -1)), 3.0f);
  EXPECT_EQ(Vector3Int::Min(a, Vector3Int::zero), Vector3Int(0, -2, 0));
  EXPECT_EQ(Vector3Int::Max(a, Vector3Int::zero), Vector3Int(1, 0, 2));
  EXPECT_EQ(Vector3Int::up + Vector3Int::right + Vector3Int::forward, Vector3Int::one);
  EXPECT_EQ(Vector3Int::down + Vector3Int::left + Vector3Int::back, -Vector3Int::one);
  EXPECT_EQ(Vector3(a), Vector3(1, -2, 2));
}

TEST(Vector3Int, OverflowWrapsInsteadOfBeingUndefined) {
  EXPECT_EQ(Vector3Int(0, 0, kMax) + Vector3Int(0, 0, 1), Vector3Int(0, 0, kMin));
  // The minimum has no positive counterpart in int32, so x wraps to itself while the zeros stay.
  EXPECT_EQ(-Vector3Int(kMin, 0, 0), Vector3Int(kMin, 0, 0));
  EXPECT_EQ(Vector3Int(kMax, kMax, kMax).sqrMagnitude(), 3);  // (2^31 - 1)^2 = 1 mod 2^32, three times
}

TEST(Vector3Int, ClampAndConversionsFromFloat) {
  Vector3Int v(10, -10, 3);
  // Works per component: 10 is cut to 5, -10 is raised to 0 and 3 is inside the range already.
  v.Clamp(Vector3Int(0, 0, 0), Vector3Int(5, 5, 5));
  EXPECT_EQ(v, Vector3Int(5, 0, 3));
  EXPECT_EQ(Vector3Int::FloorToInt(Vector3(0.5f, -0.5f, 2.0f)), Vector3Int(0, -1, 2));
  EXPECT_EQ(Vector3Int::CeilToInt(Vector3(0.5f, -0.5f, 2.0f)), Vector3Int(1, 0, 2));
  // Halves round to even, so 0.5 gives 0 and 1.5 gives 2; -1e30 is far below int32 and saturates
  // at kMin.
  EXPECT_EQ(Vector3Int::RoundToInt(Vector3(0.5f, 1.5f, -1e30f)), Vector3Int(0, 2, kMin));
}

TEST(Vector3Int, UsableAsHashKey) {
  std::unordered_set<Vector3Int> cells;
  for (int x = -5; x < 5; ++x) {
    for (int y = -5; y < 5; ++y) {
      for (int z = -5; z < 5; ++z) cells.insert(Vector3Int(x, y, z));
    }
  }
  // Ten values per axis, -5 to 4, give 10 * 10 * 10 distinct keys.
  EXPECT_EQ(cells.size(), 1000u);
  EXPECT_EQ(cells.count(Vector3Int(4, -5, 0)), 1u);
  EXPECT_EQ(cells.count(Vector3Int(5, 0, 0)), 0u);
}

}  // namespace
