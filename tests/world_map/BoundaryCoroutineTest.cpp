#include "world_map/BoundaryCoroutine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "IslandFixture.h"

namespace {

using engine::Vector2;
using Vantor::BoundaryCoroutine;
using Vantor::StringBytes;
using islandtest::IslandTest;

StringBytes Outline(const std::vector<Vector2>& points) {
  std::vector<uint8_t> bytes(points.size() * 8);
  for (size_t i = 0; i < points.size(); ++i) {
    std::memcpy(bytes.data() + i * 8, &points[i].x, 4);
    std::memcpy(bytes.data() + i * 8 + 4, &points[i].y, 4);
  }
  return StringBytes(std::move(bytes));
}

// FNV-1a over the raw bytes of every output list, in a fixed order.
uint64_t Hash(const BoundaryCoroutine& b) {
  uint64_t h = 1469598103934665603ull;
  const auto add = [&](const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  const auto list = [&](const auto& v) {
    const uint64_t n = v.size();
    add(&n, sizeof n);
    if (!v.empty()) add(v.data(), v.size() * sizeof(v[0]));
  };
  list(b.areaVertices);
  list(b.areaUVs);
  list(b.areaColors);
  for (const auto& l : b.areaIndices) list(l);
  list(b.outlineVertices);
  list(b.outlineUVs);
  list(b.outlineColors);
  list(b.outlineIndices);
  return h;
}

bool WaitFinished(const BoundaryCoroutine& b) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!b.finished.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  return b.finished.load(std::memory_order_acquire);
}

// A border round the land square's corner: it crosses the shore and the sea to the north.
std::vector<Vector2> CornerBorder() {
  return {{940.0f, 1030.0f}, {972.0f, 1030.0f}, {972.0f, 1066.0f}, {940.0f, 1066.0f}};
}

class BoundaryCoroutineTest : public IslandTest {
 protected:
  std::shared_ptr<BoundaryCoroutine> MakeBuilder() {
    Initiate();
    BuildAt(958.0f, 1052.0f);
    auto b = std::make_shared<BoundaryCoroutine>();
    b->Setup(ground, 0.8f, 0.3f, 2, 0.4f);
    return b;
  }
};

TEST_F(BoundaryCoroutineTest, APoolBuildGivesTheSameBytesAsAMainThreadBuild) {
  auto b = MakeBuilder();
  EXPECT_FLOAT_EQ(b->segLen, 1.0f);
  EXPECT_FLOAT_EQ(b->jitterAmp, 0.6f);
  EXPECT_FLOAT_EQ(b->lowHeight, 0.3f);
  // The ground here stands between 1 and 1.8: these bounds give low stretches to detour.
  b->lowHeight = 1.3f;
  b->highHeight = 1.6f;
  b->landHeight = 1.35f;
  b->fillHeight = 1.3f;

  // Two outlines append to the same lists.
  const std::vector<StringBytes> outlines = {
      Outline(CornerBorder()), Outline({{990.0f, 990.0f}, {1004.0f, 990.0f}, {1004.0f, 1004.0f}, {990.0f, 1004.0f}})};
  b->Prepare(outlines, engine::Color(1.0f, 0.5f, 0.25f, 1.0f));
  b->DoWork();
  ASSERT_TRUE(b->finished.load());
  ASSERT_FALSE(b->canceled.load());
  const uint64_t onMain = Hash(*b);
  ASSERT_GT(b->areaVertices.size(), 40u);
  ASSERT_FALSE(b->outlineIndices.empty());
  for (const auto& list : b->areaIndices)
    for (uint32_t i : list) ASSERT_LT(i, b->areaVertices.size());
  for (uint32_t i : b->outlineIndices) ASSERT_LT(i, b->outlineVertices.size());
  // The band's lifted edge stands 0.34 × the band width above the ground edge next to it.
  EXPECT_NEAR(b->areaVertices[1].y - b->areaVertices[0].y, 0.8f * 0.34f, 1e-5f);

  // A second build starts from clean lists.
  b->Prepare(outlines, engine::Color(1.0f, 0.5f, 0.25f, 1.0f));
  b->DoWork();
  EXPECT_EQ(Hash(*b), onMain);
  // A territory change on the main thread after the start does not reach the running build.
  ASSERT_TRUE(b->Start(outlines, engine::Color(1.0f, 0.5f, 0.25f, 1.0f)));
  std::vector<float> rect = {470.0f, 510.0f, 20.0f, 20.0f};
  std::vector<uint8_t> bytes(16);
  std::memcpy(bytes.data(), rect.data(), 16);
  terrian->BuildAlliance(StringBytes(std::move(bytes)));
  ASSERT_TRUE(WaitFinished(*b));
  EXPECT_FALSE(b->canceled.load());
  EXPECT_EQ(Hash(*b), onMain);
  EXPECT_EQ(onMain, 0x54b719086da973daull) << std::hex << onMain;
}

TEST_F(BoundaryCoroutineTest, AFailedOrCanceledBuildEndsFinishedAndCanceled) {
  auto b = MakeBuilder();
  // A single point resamples to nothing.
  b->Prepare({Outline({{950.0f, 1000.0f}})}, engine::Color::white);
  b->DoWork();
  EXPECT_TRUE(b->finished.load());
  EXPECT_TRUE(b->canceled.load());

  b->Prepare({Outline(CornerBorder()), Outline(CornerBorder())}, engine::Color::white);
  EXPECT_FALSE(b->canceled.load());
  EXPECT_FALSE(b->finished.load());
  b->canceled.store(true);
  b->DoWork();
  EXPECT_TRUE(b->finished.load());
  EXPECT_TRUE(b->areaVertices.empty());
}

TEST(BoundaryStepsTest, ResampleStartsAtTheEasternmostPointAndRoundsEdgesToWholeSegments) {
  BoundaryCoroutine b;
  b.Setup(nullptr, 0.5f, 0.0f, 1, 0.2f);  // one unit per segment
  std::vector<Vector2> points = {{0.0f, 0.0f}, {2.5f, 0.0f}, {2.5f, 0.2f}, {0.0f, 2.0f}};
  std::vector<Vector2> out;
  b.ResampleBorder(points, out);
  // (2.5, 0.2) → (0, 2): 3 steps; → (0, 0): 2; → (2.5, 0): 2.5 rounds to 2; the 0.2 edge gives nothing.
  const std::vector<Vector2> expected = {{2.5f, 0.2f}, {2.5f - 2.5f / 3.0f, 0.2f + 1.8f / 3.0f},
                                         {2.5f - 5.0f / 3.0f, 0.2f + 3.6f / 3.0f}, {0.0f, 2.0f},
                                         {0.0f, 1.0f}, {0.0f, 0.0f}, {1.25f, 0.0f}};
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].x, expected[i].x, 1e-5f) << i;
    EXPECT_NEAR(out[i].y, expected[i].y, 1e-5f) << i;
  }
  std::vector<Vector2> dot = {{1.0f, 1.0f}};
  b.ResampleBorder(dot, out);
  EXPECT_TRUE(out.empty());
}

// A long edge (or many divisions) from a script would resample to billions of points: such an outline
// gives none, and the build fails as for an outline of one point.
TEST(BoundaryStepsTest, AnOutlinePastThePointCapResamplesToNothing) {
  BoundaryCoroutine b;
  b.Setup(nullptr, 0.5f, 0.0f, 1, 0.2f);
  std::vector<Vector2> out;
  std::vector<Vector2> longEdge = {{0.0f, 0.0f}, {1e9f, 0.0f}};
  b.ResampleBorder(longEdge, out);
  EXPECT_TRUE(out.empty());
  const float side = static_cast<float>(BoundaryCoroutine::kMaxResampledPoints) / 4.0f;
  std::vector<Vector2> square = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  b.ResampleBorder(square, out);
  EXPECT_EQ(static_cast<int64_t>(out.size()), BoundaryCoroutine::kMaxResampledPoints);
}

TEST(BoundaryStepsTest, RunsAtMostThreePointsApartMerge) {
  struct Case {
    BoundaryCoroutine::Runs before;
    int32_t start, end;
    BoundaryCoroutine::Runs after;
  };
  const std::vector<Case> cases = {
      {{}, 4, 4, {}},                          // empty runs are ignored
      {{}, 2, 5, {{2, 5}}},
      {{{2, 5}}, 8, 10, {{2, 10}}},            // 5 ≥ 8 − 3
      {{{2, 5}}, 9, 12, {{2, 5}, {9, 12}}},
  };
  for (const Case& c : cases) {
    BoundaryCoroutine::Runs runs = c.before;
    BoundaryCoroutine::AddRun(runs, c.start, c.end);
    EXPECT_EQ(runs, c.after) << c.start << "-" << c.end;
  }
}

TEST(BoundaryStepsTest, HighOrLowEverywhereGivesNoRunAndCloseTheRing) {
  BoundaryCoroutine b;
  b.Setup(nullptr, 0.5f, 0.0f, 1, 0.2f);
  b.Prepare({}, engine::Color::white);
  std::vector<Vector2> ring = {{10.0f, 10.0f}, {12.0f, 10.0f}, {12.0f, 12.0f}, {10.0f, 12.0f}};
  b.lowHeight = -1e9f;  // nothing is low
  b.highHeight = -1e9f;
  std::vector<Vector2> list = ring;
  EXPECT_TRUE(b.FindLowRuns(list).empty());
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list.back(), list.front());

  b.lowHeight = 1e9f;  // everything is low: the walk finds no high point to start from
  b.highHeight = 1e9f;
  list = ring;
  EXPECT_TRUE(b.FindLowRuns(list).empty());
  EXPECT_EQ(list.size(), 5u);
}

// Points of known height class: with the low and high bounds equal, a point is low exactly when its height is
// below the bound, so rings of these points give any pattern of low stretches.
class LowRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b.Setup(nullptr, 0.5f, 0.0f, 1, 0.2f);
    b.Prepare({}, engine::Color::white);  // the default shape: the same heights as TerrianShape{}
    std::vector<std::pair<float, Vector2>> pool;
    for (float x = 0.0f; x < 300.0f; x += 7.0f)
      for (float z = 0.0f; z < 300.0f; z += 7.0f) pool.push_back({TerrianShape{}.CalY(x, z), Vector2(x, z)});
    std::sort(pool.begin(), pool.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
    for (size_t i = 0; i < 10; ++i) {
      low.push_back(pool[i].second);
      high.push_back(pool[pool.size() - 1 - i].second);
    }
    b.lowHeight = b.highHeight = (pool[9].first + pool[pool.size() - 10].first) * 0.5f;
  }

  // 'L' and 'H' from the pattern, each a different point.
  std::vector<Vector2> Ring(const char* pattern) {
    std::vector<Vector2> out;
    size_t l = 0, h = 0;
    for (const char* c = pattern; *c; ++c) out.push_back(*c == 'L' ? low[l++] : high[h++]);
    return out;
  }

  BoundaryCoroutine b;
  std::vector<Vector2> low, high;
};

TEST_F(LowRunsTest, AStretchThroughTheFirstPointBecomesOneRunFromIndexZero) {
  std::vector<Vector2> list = Ring("LLHHHHLL");
  const Vector2 start = list[5];  // the last high point before the stretch
  EXPECT_EQ(b.FindLowRuns(list), BoundaryCoroutine::Runs({{0, 5}}));
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list[0], start);
  EXPECT_EQ(list.back(), start);
}

TEST_F(LowRunsTest, RunsAreClosedAtTheNextHighPointAndMergeWhenClose) {
  struct Case {
    const char* ring;
    BoundaryCoroutine::Runs runs;
  };
  for (const Case& c : {Case{"HLHHLHHHHH", {{0, 5}}}, Case{"HLHHHHHLHH", {{0, 2}, {6, 8}}},
                        Case{"HHHHHHHLLL", {{6, 10}}}, Case{"HHHH", {}}}) {
    std::vector<Vector2> list = Ring(c.ring);
    EXPECT_EQ(b.FindLowRuns(list), c.runs) << c.ring;
  }
}

TEST(BoundaryStepsTest, ATurnAbove81DegreesIsReplacedByTheMidpointOfItsNeighbours) {
  for (float degrees : {80.0f, 90.0f}) {
    BoundaryCoroutine b;
    b.Setup(nullptr, 0.5f, 0.0f, 1, 0.2f);  // no jitter
    b.Prepare({}, engine::Color::white);
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    const Vector2 p0(0.0f, 0.0f), p1(4.0f, 0.0f), p2 = p1 + Vector2(std::cos(a), std::sin(a)) * 4.0f;
    std::vector<Vector2> list = {p0, p1, p2, Vector2(0.0f, 4.0f), Vector2(-2.0f, 2.0f), p0};
    b.ShapeBorder(list, {});
    if (degrees < 81.0f) {
      EXPECT_NEAR(list[1].x, p1.x, 1e-5f);
      EXPECT_NEAR(list[1].y, p1.y, 1e-5f);
    } else {
      EXPECT_NEAR(list[1].x, (p0.x + p2.x) * 0.5f, 1e-5f);
      EXPECT_NEAR(list[1].y, (p0.y + p2.y) * 0.5f, 1e-5f);
    }
    // The ring closes on the midpoint of the second point and the one before the closing point.
    EXPECT_EQ(list.front(), list.back());
    EXPECT_NEAR(list.front().x, (list[1].x + list[4].x) * 0.5f, 1e-5f);
  }
}

TEST(BoundaryStepsTest, SubdivisionStopsAtItsCapEvenOnOneLongSegment) {
  BoundaryCoroutine b;
  b.Setup(nullptr, 0.5f, 0.0f, 1, 0.2f);
  b.Prepare({}, engine::Color::white);
  b.fillHeight = -1e9f;  // every point counts as land: no pushing
  std::vector<Vector2> list = {{0.0f, 0.0f}, {5000.0f, 0.0f}};
  int32_t counter = 0;
  EXPECT_EQ(b.SubdivideOnLand(list, 1, counter), BoundaryCoroutine::kMaxInsertsPerRun);
  EXPECT_EQ(counter, BoundaryCoroutine::kMaxInsertsPerRun);
  EXPECT_EQ(list.size(), 2u + 2048u);
  EXPECT_EQ(list.back(), Vector2(5000.0f, 0.0f));
  EXPECT_EQ(b.SubdivideOnLand(list, 1, counter), 0);  // the cap is reached
}

}  // namespace
