/*
 * Runs path searches over grid maps drawn as text, where a callback says which cells are free and
 * an optional second one gives the ground height. World positions fall into unit cells by rounding
 * down. The tests cover straight ways, detours, ends that cannot be reached, and a search on a map
 * without limits.
 */
#include "engine/pathfinding/GridGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

using engine::GridGraph;
using engine::Vector3;

namespace {

// A map drawn as text, row z = 0 first: '#' is blocked, anything else free; outside is blocked.
GridGraph Map(const std::vector<std::string>& rows, GridGraph::Height height = {}) {
  // The rows are captured by copy, because the graph outlives the temporary lists that the tests
  // pass in.
  return GridGraph(
      [rows](int x, int z) {
        // The row is checked before its length is read, and both before the cell is, so outside
        // positions never index the strings. Rows may differ in length.
        if (z < 0 || z >= static_cast<int>(rows.size()) || x < 0 || x >= static_cast<int>(rows[z].size()))
          return false;
        return rows[z][x] != '#';
      },
      std::move(height));
}

// Rounds down, so -0.5 falls in cell -1; a plain cast would put it in cell 0.
int Cell(float v) { return static_cast<int>(std::floor(v)); }

// Every leg of the path crosses free cells only.
void ExpectClear(const GridGraph& graph, const std::vector<Vector3>& points) {
  // Starts at 1 because a leg joins a point to the one before it.
  for (size_t i = 1; i < points.size(); ++i)
    EXPECT_TRUE(graph.LineOfSight(Cell(points[i - 1].x), Cell(points[i - 1].z), Cell(points[i].x), Cell(points[i].z)))
        << "leg " << i;
}

TEST(GridGraphTest, OpenGroundIsOneStraightLegWithTheEndsKept) {
  const GridGraph graph = Map({"..........", "..........", ".........."});
  std::vector<Vector3> points;
  // Uneven ends with different heights show that they are returned exactly as given, not moved to
  // cell centres or to the ground.
  ASSERT_TRUE(graph.FindPath({0.2f, 1, 0.7f}, {9.6f, 3, 2.1f}, points));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], Vector3(0.2f, 1, 0.7f));
  EXPECT_EQ(points[1], Vector3(9.6f, 3, 2.1f));
  // The same cell.
  ASSERT_TRUE(graph.FindPath({1.2f, 0, 1.2f}, {1.8f, 0, 1.9f}, points));
  EXPECT_EQ(points.size(), 2u);
}

TEST(GridGraphTest, AWallIsWalkedRoundThroughItsGap) {
  const std::vector<std::string> rows = {
      ".....#....",  //
      ".....#....",  //
      ".....#....",  //
      ".....#....",  //
      "..........",  // the gap, z = 4
      ".....#....",  //
  };
  // The ends are given at y = 0, so a height of 0.25 can only have come from this callback.
  const GridGraph graph = Map(rows, [](float, float) { return 0.25f; });
  std::vector<Vector3> points;
  ASSERT_TRUE(graph.FindPath({1.5f, 0, 0.5f}, {8.5f, 0, 0.5f}, points));
  ASSERT_GE(points.size(), 3u);
  ExpectClear(graph, points);
  bool throughGap = false;
  // Only the turns in between are looked at; the first and last points keep the caller's height.
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    EXPECT_FLOAT_EQ(points[i].y, 0.25f) << "turns at the ground height";
    EXPECT_NE(rows[Cell(points[i].z)][Cell(points[i].x)], '#');
    throughGap = throughGap || Cell(points[i].z) == 4;
  }
  EXPECT_TRUE(throughGap);
  EXPECT_EQ(points.back(), Vector3(8.5f, 0, 0.5f));
}

TEST(GridGraphTest, NoCornerIsCutAndBlockedOrUnreachableEndsFail) {
  // The two free cells touch only at a corner between two blocked ones.
  const GridGraph corner = Map({".#", "#."});
  // A marker point, to show later that a failed search leaves the caller's list alone.
  std::vector<Vector3> points{{7, 7, 7}};
  EXPECT_FALSE(corner.FindPath({0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}, points));
  EXPECT_FALSE(corner.LineOfSight(0, 0, 1, 1));
  EXPECT_EQ(points, std::vector<Vector3>{Vector3(7, 7, 7)}) << "untouched on failure";

  const GridGraph walled = Map({"...", ".#.", "..."});
  EXPECT_FALSE(walled.FindPath({0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}, points)) << "the end cell is blocked";
  EXPECT_FALSE(walled.FindPath({0.5f, 0, 0.5f}, {5.5f, 0, 0.5f}, points)) << "the end is off the map";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN belongs to no cell, and 1e30 on the next line is too large for an int cell index; both
  // make the search fail.
  EXPECT_FALSE(walled.FindPath({nan, 0, 0}, {2.5f, 0, 0.5f}, points));
  EXPECT_FALSE(walled.FindPath({0, 0, 0}, {1e30f, 0, 0.5f}, points));
}

// An end walled in on an endless open map: the search gives up after its budget instead of running on.
TEST(GridGraphTest, AHopelessSearchOnAnEndlessMapStopsAtItsBudget) {
  // Counts the callback's calls, as a measure of the work done. It is captured by reference, so it
  // is declared before the graph.
  size_t asked = 0;
  const GridGraph graph([&asked](int x, int z) {
    ++asked;
    // True for the eight cells around (50, 0). The goal cell itself is free, so the search cannot
    // give up just by looking at its ends.
    const bool ring = std::max(std::abs(x - 50), std::abs(z)) == 1;
    return !ring;
  });
  std::vector<Vector3> points;
  EXPECT_FALSE(graph.FindPath({0.5f, 0, 0.5f}, {50.5f, 0, 0.5f}, points));
  // Allows up to 30 cell queries per expanded cell, so the bound holds the work to the budget
  // without fixing its exact amount.
  EXPECT_LT(asked, GridGraph::kMaxExpanded * 30);
}

}  // namespace
