#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/log/LogCapture.h"
#include "foundation/FastTriangles.h"

namespace {
std::vector<int> Indices(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}
}  // namespace

TEST(FastTriangles, SlotsHoldSixIndicesPerQuadAndFillWithTheLastOne) {
  FastTriangles<int> fast(4);
  const auto list = Indices(18);  // three quads
  std::vector<int>& answer = fast.ToArray(list, -1);
  ASSERT_EQ(answer.size(), 24u);  // the 4-quad slot
  EXPECT_EQ(std::vector<int>(answer.begin(), answer.begin() + 18), list);
  for (size_t i = 18; i < 24; ++i) EXPECT_EQ(answer[i], 17);
  EXPECT_EQ(fast.ToArray(list, 1).size(), 6u);
  EXPECT_EQ(fast.ToArray(list, 2).size(), 12u);
  EXPECT_TRUE(fast.ToArray(list, 0).empty());
}

TEST(FastTriangles, MoreQuadsThanMaxDoublesMax) {
  FastTriangles<int> fast(2);
  const auto list = Indices(30);
  EXPECT_EQ(fast.ToArray(list, 5).size(), 48u);  // 2 -> 4 -> 8 quads
  EXPECT_EQ(fast.Max(), 8);
}

TEST(FastTriangles, ZeroOrNegativeMaxStillGrows) {
  const auto list = Indices(18);
  for (int max : {0, -3}) {
    FastTriangles<int> fast(max);
    std::vector<int>& answer = fast.ToArray(list, 3);
    EXPECT_EQ(fast.Max(), 4) << max;  // doubling starts from one quad
    ASSERT_EQ(answer.size(), 24u);
    EXPECT_EQ(answer[17], 17);
    EXPECT_EQ(answer[23], 17);
  }
}

TEST(FastTriangles, ShortListFillsWithoutReadingPastIt) {
  engine::LogCapture log;
  FastTriangles<int> fast(4);
  const auto list = Indices(8);
  const std::vector<int>& answer = fast.ToArray(list, 2);
  EXPECT_EQ(answer, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7}));
  EXPECT_TRUE(log.Contains("list holds 8 of 12"));
  const std::vector<int> none;
  EXPECT_EQ(fast.ToArray(none, 1), std::vector<int>(6, 0));
}
