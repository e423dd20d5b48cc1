#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "world_map/AllianceMap.h"

namespace {

std::vector<int32_t> Codes(const AllianceMap& map, int x0, int z0, int w, int h) {
  std::vector<int32_t> out;
  for (int z = z0; z < z0 + h; ++z)
    for (int x = x0; x < x0 + w; ++x) out.push_back(map.GetCellCode(x, z));
  return out;
}

const std::vector<int32_t> kThreeByFour = {42, 110, 70, 59, 255, 199, 59, 255, 199, 25, 157, 133};

TEST(AllianceMapTest, OneRectangleGetsPositionCodes) {
  AllianceMap map(4, 4);
  EXPECT_EQ(map.maskRows(), 16);
  EXPECT_EQ(map.maskCols(), 16);
  std::vector<int32_t> rects = {10, 20, 3, 4};
  EXPECT_TRUE(map.Build(rects));
  EXPECT_TRUE(map.changed);
  EXPECT_EQ(map.maskMinX(), 10);
  EXPECT_EQ(map.maskMinZ(), 20);
  EXPECT_EQ(Codes(map, 10, 20, 3, 4), kThreeByFour);
  EXPECT_EQ(map.GetCellCode(9, 20), 0);
  EXPECT_EQ(map.GetCellCode(13, 20), 0);
}

TEST(AllianceMapTest, TouchingRectanglesMergeIntoOne) {
  // Two 3 × 2 rectangles stacked along z read like one 3 × 4 rectangle, in either order.
  for (std::vector<int32_t> rects :
       {std::vector<int32_t>{10, 20, 3, 2, 10, 22, 3, 2}, std::vector<int32_t>{10, 22, 3, 2, 10, 20, 3, 2}}) {
    AllianceMap map(4, 4);
    ASSERT_TRUE(map.Build(rects));
    EXPECT_EQ(Codes(map, 10, 20, 3, 4), kThreeByFour);
  }
  // Side by side along x: 2 × 3 and 2 × 3 read like one 4 × 3.
  AllianceMap map(4, 4);
  std::vector<int32_t> rects = {0, 0, 2, 3, 2, 0, 2, 3};
  ASSERT_TRUE(map.Build(rects));
  EXPECT_EQ(Codes(map, 0, 0, 4, 3), (std::vector<int32_t>{42, 110, 110, 70, 59, 255, 255, 199, 25, 157, 157, 133}));
}

TEST(AllianceMapTest, OneTileAndThinRectangles) {
  AllianceMap map(2, 2);
  std::vector<int32_t> rects = {5, 5, 1, 1, 0, 0, 3, 1, 0, 2, 1, 2};
  ASSERT_TRUE(map.Build(rects));
  EXPECT_EQ(map.GetCellCode(5, 5), 42);
  EXPECT_EQ(Codes(map, 0, 0, 3, 1), (std::vector<int32_t>{42, 110, 70}));  // one row: first-row codes
  EXPECT_EQ(Codes(map, 0, 2, 1, 2), (std::vector<int32_t>{42, 25}));       // one column: first-column codes
}

TEST(AllianceMapTest, RebuildOnlyWhenTheSortedListChanged) {
  AllianceMap map(4, 4);
  std::vector<int32_t> a = {4, 0, 2, 2, 0, 0, 2, 2, 0, 3, 1, 1};
  EXPECT_TRUE(map.Build(a));
  EXPECT_EQ(a, (std::vector<int32_t>{0, 0, 2, 2, 0, 3, 1, 1, 4, 0, 2, 2}));  // sorted in place by x, then y
  map.changed = false;
  std::vector<int32_t> b = {0, 3, 1, 1, 4, 0, 2, 2, 0, 0, 2, 2};
  EXPECT_FALSE(map.Build(b));
  EXPECT_FALSE(map.changed);
  std::vector<int32_t> partial = {0, 0, 2, 2, 0, 3, 1, 1, 4, 0, 2, 2, 9, 9};  // a trailing partial group is ignored
  EXPECT_FALSE(map.Build(partial));

  std::vector<int32_t> none;
  EXPECT_TRUE(map.Build(none));
  EXPECT_EQ(map.GetCellCode(0, 0), 0);
  EXPECT_EQ(map.maskMinX(), AllianceMap::kNoMin);
  EXPECT_FALSE(map.Build(none));
  AllianceMap fresh(1, 1);
  EXPECT_FALSE(fresh.Build(none));
}

TEST(AllianceMapTest, EmptyAndOversizedRectanglesStayInsideTheMask) {
  AllianceMap map(1, 1);  // a 4 × 4 mask
  std::vector<int32_t> rects = {0, 0, 0, 5, 1, 1, -2, 3, 0, 0, 100, 100};
  ASSERT_TRUE(map.Build(rects));
  EXPECT_EQ(map.GetCellCode(0, 0), 42);
  EXPECT_EQ(map.GetCellCode(3, 3), 255);  // the rest of the huge rectangle falls outside the mask
  EXPECT_EQ(map.GetCellCode(4, 0), 0);
}

TEST(AllianceMapTest, AlphaRisesOverTheOuterRing) {
  AllianceMap map(4, 4);
  std::vector<int32_t> one = {2, 3, 1, 1};
  ASSERT_TRUE(map.Build(one));
  const float tile = 2.0f;
  // Code 42: min(fx, fz) × 1.5, strongest at the high-x, high-z corner.
  EXPECT_FLOAT_EQ(map.GetAlpha(2 * tile + 0.5f, 3 * tile + 1.0f, tile), 0.25f * 1.5f);
  EXPECT_FLOAT_EQ(map.GetAlpha(2 * tile + 1.9f, 3 * tile + 1.9f, tile), 1.0f);
  EXPECT_FLOAT_EQ(map.GetAlpha(2 * tile, 3 * tile + 1.0f, tile), 0.0f);
  EXPECT_FLOAT_EQ(map.GetAlpha(1 * tile + 1.0f, 3 * tile + 1.0f, tile), 0.0f);

  std::vector<int32_t> big = {0, 0, 3, 3};
  ASSERT_TRUE(map.Build(big));
  EXPECT_FLOAT_EQ(map.GetAlpha(1.5f, 1.5f, 1.0f), 1.0f);            // inside: 255
  EXPECT_NEAR(map.GetAlpha(1.5f, 0.2f, 1.0f), 0.2f * 1.5f, 1e-5f);  // low-z edge (110): fz
  EXPECT_NEAR(map.GetAlpha(2.9f, 1.5f, 1.0f), 0.1f * 1.5f, 1e-5f);  // high-x edge (199): 1 − fx
}

TEST(AllianceMapTest, NegativeCoordinatesLookAtTheTileBelow) {
  AllianceMap map(2, 2);
  std::vector<int32_t> rects = {-1, 0, 1, 1};
  ASSERT_TRUE(map.Build(rects));
  const float tile = 10.0f;
  // x = −0.0001 × tile lies in tile −1 (code 42, fx ≈ 1, fz = 0.5), not in tile 0, which is outside.
  EXPECT_NEAR(map.GetAlpha(-0.0001f * tile, 5.0f, tile), 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(map.GetAlpha(0.0001f * tile, 5.0f, tile), 0.0f);
  // Far window positions (scripts move the window) saturate instead of stepping below the int range.
  EXPECT_FLOAT_EQ(map.GetAlpha(-1e30f, -1e30f, tile), 0.0f);
}

TEST(AllianceMapTest, SortKeepsTheSelectionSortOrderOfRectanglesSharingAPlace) {
  // Rectangles sharing x and y come out in the order a first-smallest selection sort gives them, so the
  // stored list and the merged cells match it; random lists with many shared places and a sorted one.
  auto selectionSort = [](std::vector<int32_t> r) {
    const size_t n = r.size() / 4;
    for (size_t i = 0; i < n; ++i) {
      size_t best = i;
      for (size_t j = i + 1; j < n; ++j)
        if (r[j * 4] < r[best * 4] || (r[j * 4] == r[best * 4] && r[j * 4 + 1] < r[best * 4 + 1])) best = j;
      for (size_t k = 0; k < 4; ++k) std::swap(r[i * 4 + k], r[best * 4 + k]);
    }
    return r;
  };
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<int32_t> rects;
    const int n = 1 + round * 37;
    for (int i = 0; i < n; ++i) {
      rects.push_back(static_cast<int32_t>(rng() % 6));
      rects.push_back(static_cast<int32_t>(rng() % 6));
      rects.push_back(static_cast<int32_t>(rng() % 4));
      rects.push_back(static_cast<int32_t>(rng() % 4));
    }
    if (round == 19) rects = selectionSort(rects);
    const std::vector<int32_t> expected = selectionSort(rects);
    AllianceMap map(3, 3);
    map.Build(rects);
    ASSERT_EQ(rects, expected) << "round " << round;
  }
}

}  // namespace
