#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/log/LogCapture.h"
#include "foundation/FastArray.h"

namespace {
std::vector<int> Numbers(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 1);
  return v;
}
}  // namespace

TEST(FastArray, PicksTheSmallestSlotThatHoldsTheCount) {
  FastArray<int> fast(8);
  const auto source = Numbers(10);
  struct Case {
    int count;
    size_t length;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{4, 4}, Case{5, 8}, Case{8, 8}}) {
    EXPECT_EQ(fast.ToArray(source, 0, c.count).size(), c.length) << c.count;
  }
  // Sizes halve with integer division from a max that is no power of two.
  FastArray<int> six(6);
  EXPECT_EQ(six.ToArray(source, 0, 2).size(), 3u);
  EXPECT_EQ(six.ToArray(source, 0, 1).size(), 1u);
  EXPECT_EQ(six.ToArray(source, 0, 4).size(), 6u);
}

TEST(FastArray, ReusesTheSlotAndLeavesItsTailAlone) {
  FastArray<int> fast(8);
  const auto source = Numbers(10);
  std::vector<int>& first = fast.ToArray(source, 4, 4);
  EXPECT_EQ(first, (std::vector<int>{5, 6, 7, 8}));
  std::vector<int>& second = fast.ToArray(source, 0, 3);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second, (std::vector<int>{1, 2, 3, 8}));
}

TEST(FastArray, CountAboveMaxIsLoggedAndNothingIsLost) {
  engine::LogCapture log;
  const auto source = Numbers(10);
  for (int max : {8, 0, -5}) {
    FastArray<int> fast(max);
    EXPECT_EQ(fast.ToArray(source, 0, 9), Numbers(9)) << max;
  }
  EXPECT_EQ(log.Count("Exceeded the max:9"), 3u);
}

TEST(FastArray, ShortSourceCopiesOnlyWhatItHas) {
  engine::LogCapture log;
  FastArray<int> fast(8);
  const auto source = Numbers(3);
  std::vector<int>& answer = fast.ToArray(source, 1, 4);
  EXPECT_EQ(answer, (std::vector<int>{2, 3, 0, 0}));
  fast.ToArray(source, -2, 1);
  fast.ToArray(source, 7, 1);
  EXPECT_EQ(log.Count("source holds fewer"), 3u);
}
