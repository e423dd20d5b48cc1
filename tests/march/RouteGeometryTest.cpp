/*
 * Checks how a flat list of cells becomes the poses and runs of a march path, along with the
 * direction, line, curve and route id helpers. Cells go in as x, z pairs through Path::SetData;
 * out come AllPoses, the points of the route, and Lines, whose start and end indices cut AllPoses
 * into half-open ranges. Own marches are walked cell by cell, while other armies and spies get
 * straight lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "march/Bezier.h"
#include "march/MapPathUtil.h"
#include "march/MarchSimulator/Directions.h"
#include "march/MarchSimulator/Path.h"
#include "march/MarchSimulator/PathLineDirect.h"
#include "world_map/TerrainMapData.h"
#include "world_map/TerrainUtils.h"

using engine::Vector3;
using MarchSimulator::Directions;
using MarchSimulator::Path;
using MarchSimulator::PathLine;
using MarchSimulator::PathLineDirect;

namespace {

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

void ExpectLine(const PathLine& line, float fx, float fz, float tx, float tz, int start, int end) {
  EXPECT_FLOAT_EQ(line.FromX(), fx);
  EXPECT_FLOAT_EQ(line.FromZ(), fz);
  EXPECT_FLOAT_EQ(line.ToX(), tx);
  EXPECT_FLOAT_EQ(line.ToZ(), tz);
  EXPECT_EQ(line.StartIndex(), start);
  EXPECT_EQ(line.EndIndex(), end);
}

Path Build(std::vector<int> cells, bool self = true, bool spy = false) {
  Path path;
  path.SetData(1, cells, self, spy);
  return path;
}

TEST(DirectionsTest, StepsGiveTheirDirectionAndLength) {
  struct Case {
    int dx, dz, dir, blocks;
  };
  // The block count is the larger of the two absolute steps, so (2, 1) counts 2 cells. No step at
  // all gives direction -1 and 0 cells.
  for (const Case& c : {Case{0, 5, Directions::N, 5}, Case{3, 3, Directions::NE, 3}, Case{4, 0, Directions::E, 4},
                        Case{2, -2, Directions::SE, 2}, Case{0, -1, Directions::S, 1}, Case{-6, -6, Directions::SW, 6},
                        Case{-2, 0, Directions::W, 2}, Case{-1, 1, Directions::NW, 1}, Case{2, 1, Directions::NE, 2},
                        Case{0, 0, -1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dz);
    int dir = 99, blocks = 99;
    Directions::GetDirAndBlocks(c.dx, c.dz, dir, blocks);
    EXPECT_EQ(dir, c.dir);
    EXPECT_EQ(blocks, c.blocks);
  }
  // IsDirect is true for a step that lies on none of the eight directions, such as (2, 1).
  EXPECT_TRUE(Directions::IsDirect(2, 1));
  EXPECT_FALSE(Directions::IsDirect(2, 2));
  EXPECT_FALSE(Directions::IsDirect(0, 3));
  EXPECT_TRUE(Directions::IsTurningLeft(Directions::E, Directions::N));
  EXPECT_FALSE(Directions::IsTurningLeft(Directions::N, Directions::E));
  EXPECT_TRUE(Directions::IsTurningLeft(Directions::N, Directions::NW));
  EXPECT_EQ(Directions::X_STEP().size(), 8u);
  EXPECT_FLOAT_EQ(Directions::LENGTH_FACTOR().at(Directions::SW), Directions::SQRT2);
  EXPECT_EQ(Directions::XStep(-1), 0);
}

TEST(RouteGeometryTest, StraightOwnMarchIsOneRunEndingBeforeTheEndCell) {
  // Poses sit at cell centres, so cell 10 becomes 10.5. The last pose is at z = 15.5, but the run
  // stops one cell short, at 14.5.
  Path path = Build({10, 10, 10, 15});
  ASSERT_EQ(path.Lines.size(), 1u);
  ASSERT_EQ(path.AllPoses.size(), 2u);
  ExpectNear(path.AllPoses[0], {10.5f, 0, 10.5f});
  ExpectNear(path.AllPoses[1], {10.5f, 0, 15.5f});
  ExpectLine(*path.Lines[0], 10.5f, 10.5f, 10.5f, 14.5f, 0, 2);
  EXPECT_EQ(std::dynamic_pointer_cast<PathLineDirect>(path.Lines[0]), nullptr);
}

TEST(RouteGeometryTest, CornersAreRoundedWithSixCurvePoints) {
  Path path = Build({0, 0, 3, 0, 3, 2});
  ASSERT_EQ(path.Lines.size(), 2u);
  ASSERT_EQ(path.AllPoses.size(), 8u);
  // The corner cell (3, 0) has its centre at (3.5, 0.5), which is the middle control point. The
  // curve starts 0.45 before it, ends 0.45 after it and lies 0.01 higher.
  const Vector3 p0(3.05f, 0.01f, 0.5f), p1(3.5f, 0.01f, 0.5f), p2(3.5f, 0.01f, 0.95f);
  ExpectNear(path.AllPoses[0], {0.5f, 0, 0.5f});
  const float ts[] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  for (int i = 0; i < 6; ++i) ExpectNear(path.AllPoses[1 + i], Bezier::GetPoint(p0, p1, p2, ts[i]));
  ExpectNear(path.AllPoses[1], p0);
  ExpectNear(path.AllPoses[6], p2);
  ExpectNear(path.AllPoses[7], {3.5f, 0, 2.5f});
  // One start, six curve points and one end make 8 poses; the split at 4 gives each run three
  // curve points. The inner run reaches the corner centre, while the last one stops a cell early,
  // at 1.5 instead of 2.5.
  ExpectLine(*path.Lines[0], 0.5f, 0.5f, 3.5f, 0.5f, 0, 4);
  ExpectLine(*path.Lines[1], 3.5f, 0.5f, 3.5f, 1.5f, 4, 8);
}

TEST(RouteGeometryTest, StepsInTheSameDirectionJoinOneRun) {
  Path path = Build({0, 0, 2, 0, 5, 0});
  ASSERT_EQ(path.Lines.size(), 1u);
  ExpectLine(*path.Lines[0], 0.5f, 0.5f, 4.5f, 0.5f, 0, 2);
  // A step off the eight directions walks its direction: (2, 1) is NE for 2 cells.
  Path drift = Build({0, 0, 2, 1, 2, 3});
  ASSERT_EQ(drift.Lines.size(), 2u);
  ExpectLine(*drift.Lines[0], 0.5f, 0.5f, 2.5f, 2.5f, 0, 4);
  // A repeated cell is no step and leaves no empty run behind.
  Path repeated = Build({0, 0, 0, 0, 0, 3});
  ASSERT_EQ(repeated.Lines.size(), 1u);
  ExpectLine(*repeated.Lines[0], 0.5f, 0.5f, 0.5f, 2.5f, 0, 2);
}

TEST(RouteGeometryTest, OtherArmiesGetTwoSeparateLinesAndSpiesOne) {
  // The middle cell (7, 2) is dropped: both lines go straight from the first centre to the last,
  // without the shortening of an own march.
  Path other = Build({1, 2, 7, 2, 7, 9}, false, false);
  ASSERT_EQ(other.Lines.size(), 2u);
  EXPECT_NE(other.Lines[0], other.Lines[1]);
  ASSERT_EQ(other.AllPoses.size(), 2u);
  for (const auto& line : other.Lines) {
    ASSERT_NE(std::dynamic_pointer_cast<PathLineDirect>(line), nullptr);
    ExpectLine(*line, 1.5f, 2.5f, 7.5f, 9.5f, 0, 2);
  }
  Path spy = Build({1, 2, 7, 2, 7, 9}, true, true);
  ASSERT_EQ(spy.Lines.size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<PathLineDirect>(spy.Lines[0]), nullptr);
  EXPECT_TRUE(spy.IsSpy);
  Path none = Build({1, 2, 3}, true, false);
  EXPECT_TRUE(none.IsEmpty());
}

// The grid size and terrain data are static and outlive a test, so TearDown releases the tiles and
// puts 1200 back for later tests.
class SlopeRouteTest : public testing::Test {
 protected:
  void SetUp() override {
    TerrainUtils::MapRowSize = 32;
    TerrainUtils::MapColSize = 32;
    TerrainMapData::SetMapMode(false, true);
  }
  void TearDown() override {
    TerrainMapData::ReleaseData();
    TerrainUtils::MapRowSize = 1200;
    TerrainUtils::MapColSize = 1200;
  }
  static void Slope(int x, int z, uint32_t autoData) {
    TerrainMapData::SetTerrainType(x, z, TerrainType::eSlope);
    TerrainMapData::SetAutoData(x, z, autoData);
  }
};

TEST_F(SlopeRouteTest, SlopeTilesAddPointsShiftedByTheirNeighbours) {
  Slope(0, 2, 3);   // previous cell flat: shifted back half a cell
  Slope(0, 3, 3);   // previous cell a slope: shifted forward
  Slope(0, 5, 12);  // other auto data: the cell centre
  Slope(0, 6, 3);   // the end cell is not walked
  Path path = Build({0, 0, 0, 6});
  // Walking north, the slope at z = 2 lands on 2.5 - 0.5 = 2.0, the one at 3 on 3.5 + 0.5 = 4.0
  // and the one at 5 on 5.5. Start and end make it five poses.
  ASSERT_EQ(path.AllPoses.size(), 5u);
  auto lifted = [](float x, float z) { return Vector3(x, TerrainUtils::CalY(x, z) + 0.01f, z); };
  ExpectNear(path.AllPoses[1], lifted(0.5f, 2.0f));
  ExpectNear(path.AllPoses[2], lifted(0.5f, 4.0f));
  ExpectNear(path.AllPoses[3], lifted(0.5f, 5.5f));
  EXPECT_EQ(path.Lines[0]->EndIndex(), 5);

  Path flat = Build({10, 0, 10, 6});
  EXPECT_EQ(flat.AllPoses.size(), 2u);
}

TEST_F(SlopeRouteTest, FarApartCellsWalkOnlyTheGridAndDoNotOverflow) {
  Slope(5, 0, 12);
  // Two steps east that join into one run longer than the int range.
  Path east = Build({-2000000000, 0, 0, 0, 2000000000, 0});
  ASSERT_EQ(east.Lines.size(), 1u);
  ASSERT_EQ(east.AllPoses.size(), 3u);  // start, the one slope on the grid, end
  EXPECT_FLOAT_EQ(east.AllPoses[1].x, 5.5f);
  // Floats near 2000000000 are 128 apart, so the half cells vanish in rounding and this checks the
  // two ends only roughly.
  ExpectLine(*east.Lines[0], -2000000000.0f, 0.5f, 1999999999.5f, 0.5f, 0, 3);
  // The widest step west: its length must stay a positive int.
  Path west = Build({std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::min(), 0});
  ASSERT_EQ(west.Lines.size(), 1u);
  ASSERT_EQ(west.AllPoses.size(), 3u);
  EXPECT_FLOAT_EQ(west.AllPoses[1].x, 5.5f);
  // The true distance is 4294967295 cells. Held to 2147483647 and less its last cell, the walk
  // goes from x = 2147483647 down to 1, hence 1.5, and still crosses the slope at 5.
  ExpectLine(*west.Lines[0], 2147483648.0f, 0.5f, 1.5f, 0.5f, 0, 3);
}

TEST(RouteGeometryTest, LineEquations) {
  // KZ and BZ give x as KZ * z + BZ; KX and BX give z from x. With constant x the second pair has
  // no solution and is NaN.
  PathLineDirect vertical(1, 2, 1, 5, 0, 2);
  EXPECT_FLOAT_EQ(vertical.KZ(), 0);
  EXPECT_FLOAT_EQ(vertical.BZ(), 1);
  EXPECT_TRUE(std::isnan(vertical.KX()));
  EXPECT_TRUE(std::isnan(vertical.BX()));
  PathLineDirect slanted(0, 0, 4, 2, 0, 2);
  EXPECT_FLOAT_EQ(slanted.KZ(), 2);
  EXPECT_FLOAT_EQ(slanted.BZ(), 0);
  EXPECT_FLOAT_EQ(slanted.KX(), 0.5f);
  EXPECT_FLOAT_EQ(slanted.BX(), 0);
  PathLineDirect level(0, 3, 4, 3, 0, 2);
  EXPECT_FLOAT_EQ(level.KX(), 0);
  EXPECT_FLOAT_EQ(level.BX(), 3);
  EXPECT_TRUE(std::isnan(level.KZ()));
  EXPECT_FALSE(level.DifferentY());
  // SetTo leaves DifferentY as it was; the flag follows when CompareY runs.
  level.SetTo(4, 1, 3);
  EXPECT_FALSE(level.DifferentY());
  level.CompareY();
  EXPECT_TRUE(level.DifferentY());
  level.AddOffset(3);
  EXPECT_EQ(level.StartIndex(), 3);
  EXPECT_EQ(level.EndIndex(), 5);
}

TEST(RouteGeometryTest, RouteIdIsAWrappingSumOfShiftedValues) {
  const std::vector<int> cells{1, 2, 3, 4, 5, 6};
  const std::vector<int> extras{1, 2};
  // The terms are the number of values (6), the first cell's x and z, the last cell's x and z, the
  // two extras and 2 for the first flag. The middle cell (3, 4) does not enter.
  const uint64_t want = (uint64_t{6} << 54) + (uint64_t{1} << 42) + (uint64_t{2} << 30) + (uint64_t{5} << 18) +
                        (uint64_t{6} << 6) + (1 << 4) + (2 << 2) + 2;
  EXPECT_EQ(MapPathUtil::RouteId(cells, extras, true, false), want);
  EXPECT_EQ(MapPathUtil::RouteId(cells, extras, true, true), want + 1);
  // c[1] = 4096 reaches the bits of c[0]; negative values wrap.
  EXPECT_EQ(MapPathUtil::RouteId(std::vector<int>{0, 4096, 9, 9}, extras, false, false),
            MapPathUtil::RouteId(std::vector<int>{1, 0, 9, 9}, extras, false, false));
  EXPECT_EQ(MapPathUtil::RouteId(std::vector<int>{-1, 0, 0, 0}, std::vector<int>{0, 0}, false, false),
            (uint64_t{4} << 54) - (uint64_t{1} << 42));
}

TEST(RouteGeometryTest, CrossPointMovesToTheBorderAlongTheDirection) {
  struct Case {
    int dir, x, z;
  };
  // Rectangle x 0..10, z 0..20, from (4, 7).
  for (const Case& c : {Case{Directions::N, 4, 20}, Case{Directions::E, 10, 7}, Case{Directions::S, 4, 0},
                        Case{Directions::W, 0, 7}, Case{Directions::NE, 10, 13}, Case{Directions::SE, 10, 1},
                        Case{Directions::SW, 0, 3}, Case{Directions::NW, 0, 11}, Case{5, 4, 7}}) {
    // The point is moved in place. A diagonal goes as far as its nearer border allows: NE has 6
    // cells left in x and 13 in z, so it moves 6, to (10, 13). Direction 5 is none of the eight
    // and changes nothing.
    int x = 4, z = 7;
    MapPathUtil::GetCrossPoint(0, 10, 0, 20, c.dir, x, z);
    EXPECT_EQ(x, c.x) << c.dir;
    EXPECT_EQ(z, c.z) << c.dir;
  }
  EXPECT_FLOAT_EQ(MapPathUtil::GetXFactor(0.2f), 5.0f);
  // A position past 1 is held to 1, so t = 2 gives the last control point.
  ExpectNear(Bezier::GetPoint({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, 2.0f), {1, 0, 1});
}

}  // namespace
