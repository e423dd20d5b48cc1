/*
 * Drives the island terrain through its whole life on the shared fixture: setup, land and sea
 * classification, window moves, visibility queries, grid flashes, territory and placement.
 * Initiate derives the shape and window sizes. MoveTo and SetScale then shift the window's origin
 * and set dirty, and a later frame rebuilds the meshes and clears it. Several tests overwrite
 * terrian->shape, visibleSpans or zoomScale directly, to pin a rule without depending on noise or
 * a camera. Such writes have to follow Initiate, which derives the shape anew.
 */
#include "world_map/Terrian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "IslandFixture.h"
#include "engine/math/Mathf.h"
#include "march/UpdateManager.h"

namespace {

using islandtest::IslandTest;

// Packs the floats back to back in the machine's own byte order, four bytes each, which is the
// form BuildAlliance reads. The bytes are copied, so the source vector may be a temporary.
Vantor::StringBytes Floats(const std::vector<float>& values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return Vantor::StringBytes(std::move(bytes));
}

class TerrianTest : public IslandTest {};

TEST_F(TerrianTest, InitiateDerivesTheWindowTheSquaresAndTheHeightCurve) {
  struct Case {
    float scale, validMax, slopeOffset, uvScale;
  };
  // heightBreak 0.8: validMax = Compress(0.8 × 80S − 56S − S) + 0.5S with the knee at 0.6S.
  for (const Case& c : {Case{1.0f, 2.38f, -56.0f, 0.04f}, Case{2.0f, 4.76f, -112.0f, 0.02f}}) {
    // For S = 1 the argument of Compress is 64 − 56 − 1 = 7. The expected 2.38 less 0.5 leaves
    // 1.88, which is the knee 0.6 plus a fifth of the remaining 6.4. For S = 2 each length
    // doubles, giving 4.76, while the UV scale halves.
    Initiate(c.scale);
    const TerrianShape& s = terrian->shape;
    EXPECT_NEAR(s.validMax, c.validMax, 1e-4f) << c.scale;
    EXPECT_NEAR(s.slopeOffset, c.slopeOffset, 1e-4f);
    EXPECT_FLOAT_EQ(s.heightBreak, 0.8f);
    EXPECT_FLOAT_EQ(s.heightOffset, -c.scale);
    EXPECT_FLOAT_EQ(s.validMin, 0.0f);
    EXPECT_FLOAT_EQ(terrian->groundUVScale, c.uvScale);
  }
  // From here on the values are those of the last pass, S = 2, and do not depend on S. An odd
  // count such as 21 makes the half window 10.5 cells, which the origin arithmetic in the later
  // tests uses.
  EXPECT_EQ(terrian->windowColCount, 21);
  EXPECT_EQ(terrian->windowRowCount, 21);
  EXPECT_FLOAT_EQ(terrian->cellSize, 1.0f);
  EXPECT_FLOAT_EQ(terrian->shape.landHalfSize, 44.0f);
  // These two are tile numbers and the maximum is exclusive: the placement test finds 501 refused
  // and 502 free. The edge limits below are world units, where 1000 tiles of two units make 2000
  // and 1994 lies 6 before the end.
  EXPECT_EQ(terrian->centerMinX, 498);
  EXPECT_EQ(terrian->centerMaxX, 502);
  EXPECT_FLOAT_EQ(terrian->edgeMinX, 6.0f);
  EXPECT_FLOAT_EQ(terrian->edgeMaxX, 1994.0f);
  EXPECT_EQ(terrian->visibleSpans.size(), 21u);
  EXPECT_EQ(terrian->camera.get(), camera);
  EXPECT_FALSE(grid->gameObject()->activeSelf());
  // A sea level below 0.2 moves the break up.
  terrian->Initiate(2, 1000, 1000, 4, 40, 2.0f, 2, 10, 10, 2, 0.1f, 0.5f);
  EXPECT_FLOAT_EQ(terrian->shape.heightBreak, 0.9f);
}

TEST_F(TerrianTest, ZeroCellsPerTileFromAScriptIsTakenAsOne) {
  // The water mesh divides window cells by the cell count.
  terrian->Initiate(0, 1000, 1000, 4, 40, 2.0f, 2, 10, 10, 2, 0.3f, 0.5f);
  EXPECT_EQ(terrian->cellsPerTile, 1);
  EXPECT_TRUE(std::isfinite(terrian->cellSize));
  BuildAt(kCenter, kCenter);
  EXPECT_EQ(terrian->LeftGrid(), terrian->originCol);
}

TEST_F(TerrianTest, WindowsWhoseCountsPassTheIntRangeAreRefused) {
  struct Case {
    int32_t cellsPerTile, cols, rows, maxScale;
  };
  // Window cells, grid cells, territory mask (4 per tile).
  for (const Case& c : {Case{65536, 65536, 1, 2}, Case{2, 10, 10, 2000000000}, Case{1, 1000000000, 1, 1}}) {
    SCOPED_TRACE(c.cellsPerTile);
    terrian->Initiate(c.cellsPerTile, 1000, 1000, 4, 40, 2.0f, 2, c.cols, c.rows, c.maxScale, 0.3f, 0.5f);
    // A refusal leaves the terrain uninitiated and without a territory map. The valid call after
    // the loop shows that a refusal does not stick.
    EXPECT_FALSE(terrian->initiated);
    EXPECT_EQ(terrian->allianceMap, nullptr);
  }
  Initiate();
  EXPECT_TRUE(terrian->initiated);
}

TEST_F(TerrianTest, LandFactorMarksLandShoreAndSea) {
  Initiate();
  const TerrianShape& s = terrian->shape;
  // At least two tiles inside the land square's edge.
  for (float x : {kCenter, kShoreX + 4.0f, kShoreX + 10.0f}) EXPECT_FLOAT_EQ(terrian->GetLandFactor(x, kCenter), 1.2f);
  EXPECT_EQ(terrian->GetColorIndex(1000, 1000), 2);
  EXPECT_FLOAT_EQ(terrian->GetShoreBlend(kCenter, kCenter), 1.0f);

  // Maps noise v to 1.6v − 0.6, so 0.5 gives 0.2. The noise is cut at 1 first, which keeps the
  // result from passing 1.0.
  const auto sea = [&](float x, float z) {
    return std::min(1.0f, engine::Mathf::PerlinNoise(x * s.seaNoiseFreq, z * s.seaNoiseFreq)) * 1.6f - 0.6f;
  };
  // Exactly on the edge the point is outside: 0.3 plus the (adjusted) sea value.
  float b = sea(kShoreX, kCenter);
  // On the shore, sea values below −0.2 keep only a fifth of their depth. A value of −0.6 becomes
  // −0.4 × 0.2 − 0.2 = −0.28, and with the 0.3 added the land factor is still 0.02.
  if (b < -0.2f) b = (b + 0.2f) * 0.2f - 0.2f;
  EXPECT_NEAR(terrian->GetLandFactor(kShoreX, kCenter), 0.3f + b, 1e-6f);
  // Eight tiles out and beyond only the sea noise counts, unadjusted.
  EXPECT_NEAR(terrian->GetLandFactor(kShoreX - 20.0f, kCenter), sea(kShoreX - 20.0f, kCenter), 1e-6f);
  // Inside the shore band's edge ramp the land factor rises from 1 towards 1.2.
  const float inner = terrian->GetLandFactor(kShoreX + 1.0f, kCenter);
  EXPECT_GE(inner, 1.0f);
  EXPECT_LE(inner, 1.2f);
}

TEST_F(TerrianTest, ColorIndexAndShoreBlendFollowTheLandFactorBands) {
  Initiate();
  for (int cx = 920; cx < 970; ++cx) {
    const float f = terrian->GetLandFactor(static_cast<float>(cx), 1060.0f);
    const int32_t index = terrian->GetColorIndex(cx, 1060);
    // The three colours leave gaps between them: from −0.05 to 0 and from 1 to 1.05 the answer is
    // −1. So a factor of 0.5 gives 1, 1.02 gives −1 and 1.2 gives 2. The expectation is worked out
    // from the measured factor, so it holds whatever the noise does along the row.
    const int32_t expected = f < -0.05f ? 0 : f > 1.05f ? 2 : (f > 0.0f && f < 1.0f) ? 1 : -1;
    EXPECT_EQ(index, expected) << cx << " " << f;
    const float blend = terrian->GetShoreBlend(static_cast<float>(cx), 1060.0f);
    EXPECT_GE(blend, -1.0f);
    EXPECT_LE(blend, 1.0f);
    if (f >= 0.0f && f <= 1.0f) EXPECT_EQ(blend, 0.0f);
  }
}

TEST_F(TerrianTest, ATileIsValidWhenItsNineHeightsLieWithinTheBoundsBothEndsIncluded) {
  Initiate();
  const int32_t tx = 30, tz = 40;
  float lo = 1e9f, hi = -1e9f;
  // Tile (30, 40) covers x 60 to 62 and z 80 to 82. The samples are its corners, edge middles and
  // centre, and their extremes become the exact bounds.
  for (float dz : {0.0f, 1.0f, 2.0f}) {
    for (float dx : {0.0f, 1.0f, 2.0f}) {
      const float y = terrian->CalY(tx * 2.0f + dx, tz * 2.0f + dz);
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
  }
  terrian->shape.validMin = lo;
  terrian->shape.validMax = hi;
  EXPECT_TRUE(terrian->IsGridValid(tx, tz));
  // nextafter moves a bound by the smallest float step, so an exclusive comparison or a tolerance
  // in the check would show up here.
  terrian->shape.validMax = std::nextafter(hi, -1e9f);
  EXPECT_FALSE(terrian->IsGridValid(tx, tz));
  terrian->shape.validMax = hi;
  terrian->shape.validMin = std::nextafter(lo, 1e9f);
  EXPECT_FALSE(terrian->IsGridValid(tx, tz));
  // IsValid takes a world point, here (61, 81), and still answers true although the tile around it
  // has just failed on its lowest height.
  EXPECT_TRUE(terrian->IsValid(tx * 2.0f + 1.0f, tz * 2.0f + 1.0f));
}

TEST_F(TerrianTest, MovingInsideTheWindowCellChangesNothingAndScalingAlwaysRebuilds) {
  Initiate();
  BuildAt(100.7f, 100.7f);
  EXPECT_FALSE(terrian->dirty);
  const int32_t col = terrian->originCol, row = terrian->originRow;
  EXPECT_EQ(col, 90);  // floor(100.7 − 21 × 0.5)
  EXPECT_EQ(row, 90);
  // 101.4 − 10.5 = 90.9 and 100.6 − 10.5 = 90.1 both floor to 90. The origin stays, MoveTo returns
  // false and even the root keeps its old position.
  EXPECT_FALSE(terrian->MoveTo(101.4f, 100.6f));
  EXPECT_FALSE(terrian->dirty);
  EXPECT_FLOAT_EQ(root->transform()->position().x, 100.7f);

  // 101.6 − 10.5 = 91.1 floors to 91, so the window moves one column and the root jumps to the
  // exact position asked for, not to a cell corner.
  EXPECT_TRUE(terrian->MoveTo(101.6f, 100.4f));
  EXPECT_EQ(terrian->originCol, col + 1);
  EXPECT_FLOAT_EQ(root->transform()->position().x, 101.6f);
  EXPECT_TRUE(terrian->dirty);
  Frames(1);
  EXPECT_FALSE(terrian->dirty);

  // Above maxScale the zoom is maxScale; the same origin still rebuilds.
  terrian->SetScale(5.0f, 101.6f, 100.4f);
  EXPECT_FLOAT_EQ(terrian->zoomScale, 2.0f);
  EXPECT_TRUE(terrian->dirty);
  terrian->SetScale(2.0f, 101.6f, 100.4f);
  EXPECT_TRUE(terrian->dirty);
  Frames(1);
  EXPECT_FALSE(terrian->dirty);
  EXPECT_EQ(terrian->LeftGrid(), terrian->originCol);  // origin × 2 / 2
}

// March cells are world units: the route drawers' view square is the window in world units.
TEST_F(TerrianTest, TheWindowFeedsTheMarchViewSquare) {
  Initiate();
  BuildAt(100.7f, 100.7f);
  MarchSimulator::UpdateManager* ticker = MarchSimulator::UpdateManager::Instance();
  // The march side knows one size for both axes, so it gets the longer side of the window, and a
  // square of that size covers the shorter one too.
  const int32_t side = std::max(terrian->windowColCount, terrian->windowRowCount);
  EXPECT_EQ(ticker->MinX(), 90);
  EXPECT_EQ(ticker->MinZ(), 90);
  EXPECT_EQ(ticker->Size(), side);

  terrian->SetScale(2.0f, 101.6f, 100.4f);  // cells of two units
  EXPECT_EQ(ticker->MinX(), terrian->originCol * 2);
  EXPECT_EQ(ticker->MinZ(), terrian->originRow * 2);
  EXPECT_EQ(ticker->Size(), side * 2);
}

TEST_F(TerrianTest, VisibleSpansFollowTheCameraAndOutOfRangeQueriesAnswerFalse) {
  Initiate();
  Aim(100.5f, 100.5f, 4.0f);
  BuildAt(100.5f, 100.5f);
  // Origin 90: cell c has its centre at 90.5 + c; the camera sees 96.5 … 104.5 widened by the margins.
  int rowsSeen = 0;
  for (size_t r = 0; r < terrian->visibleSpans.size(); ++r) {
    const auto& span = terrian->visibleSpans[r];
    // A row the camera does not reach has an empty span, whose start is not below its end.
    if (span[0] >= span[1]) continue;
    ++rowsSeen;
    EXPECT_GE(span[0], 5);
    EXPECT_LE(span[1], 15);
    EXPECT_TRUE(terrian->IsGridVisible(10, static_cast<int32_t>(r)));
    EXPECT_FALSE(terrian->IsGridVisible(0, static_cast<int32_t>(r)));
  }
  EXPECT_GT(rowsSeen, 5);
  EXPECT_LT(rowsSeen, 21);
  // Columns and rows outside the 21 × 21 window have to be turned away before a row number is used
  // as an index into visibleSpans.
  for (auto [c, r] : {std::pair{-1, 10}, {21, 10}, {10, -1}, {10, 21}, {1 << 30, 1 << 30}})
    EXPECT_FALSE(terrian->IsGridVisible(c, r));
  EXPECT_TRUE(terrian->IsTileVisible(50, 50));   // col 100 − 90
  // Tile 46 starts at cell 92, which is column 2 once the origin 90 is taken off, well left of the
  // first visible column.
  EXPECT_FALSE(terrian->IsTileVisible(46, 50));  // col 2
  EXPECT_TRUE(terrian->IsRectVisible(49, 49, 2, 2));
  EXPECT_FALSE(terrian->IsRectVisible(0, 0, 3, 3));
}

TEST_F(TerrianTest, ASingleColumnRowCountsAsInvisibleEverywhere) {
  Initiate();
  // Spans are written by hand here, so no camera or build is involved. The end of a span is
  // exclusive, so {3, 3} holds no column.
  terrian->visibleSpans.assign(21, {0, 0});
  terrian->visibleSpans[4] = {3, 3};
  EXPECT_FALSE(terrian->IsGridVisible(3, 4));
  terrian->originCol = -1;
  EXPECT_FALSE(terrian->IsTileVisible(1, 2));  // col 3, row 4
  EXPECT_FALSE(terrian->IsRectInVisibleRows(0, 0, 10, 10));
  EXPECT_FALSE(terrian->IsRectVisible(0, 0, 5, 5));

  terrian->visibleSpans[4] = {3, 6};
  struct Case {
    int32_t col, row, width, height;
    bool visible;
  };
  // With row 4 showing columns 3 to 5, a width of 4 from column 0 just reaches column 3 and a
  // width of 3 does not, while a start at 6 is past the end. Rows may begin at −3 or run far
  // beyond row 20: the part inside the window decides.
  for (const Case& c : {Case{0, 4, 4, 1, true}, Case{0, 4, 3, 1, false}, Case{6, 4, 2, 1, false},
                        Case{5, 4, 1, 1, true}, Case{0, 0, 10, 4, false}, Case{0, 0, 10, 5, true},
                        Case{0, 4, 10, 0, false}, Case{0, -3, 10, 8, true}, Case{0, 20, 10, 100, false}}) {
    EXPECT_EQ(terrian->IsRectInVisibleRows(c.col, c.row, c.width, c.height), c.visible)
        << c.col << "," << c.row << " " << c.width << "x" << c.height;
  }
}

TEST_F(TerrianTest, TileColumnsRoundHalvesToEven) {
  Initiate();
  // Tile 1 is cell 2, and 2 / 4 = 0.5 rounds to column 0. Tile 3 is cell 6, and 6 / 4 = 1.5 rounds
  // to column 2. Rounding halves up would put tile 1 in column 1, which the second check rules
  // out.
  terrian->zoomScale = 4.0f;  // tile 1 → column 0.5, tile 3 → 1.5
  terrian->visibleSpans.assign(21, {0, 0});
  terrian->visibleSpans[0] = {0, 1};
  EXPECT_TRUE(terrian->IsTileVisible(1, 0));
  terrian->visibleSpans[0] = {1, 2};
  EXPECT_FALSE(terrian->IsTileVisible(1, 0));
  terrian->visibleSpans[0] = {2, 3};
  EXPECT_TRUE(terrian->IsTileVisible(3, 0));
}

TEST_F(TerrianTest, NearTheMapEdgeTheGridFlashesUnlessTheScriptsShowIt) {
  Initiate();
  BuildAt(100.0f, 100.0f);
  ASSERT_EQ(grid->status, GridMesh::Status::Hiding);
  EXPECT_FALSE(terrian->MoveTo(100.0f, 100.0f));
  EXPECT_EQ(grid->status, GridMesh::Status::Hiding);

  terrian->MoveTo(5.0f, 100.0f);  // x ≤ edgeMinX
  EXPECT_EQ(grid->status, GridMesh::Status::FadeIn);
  EXPECT_FLOAT_EQ(grid->showTime, 0.2f);
  EXPECT_TRUE(grid->gameObject()->activeSelf());
  // Twenty frames of 0.05 s make one second, enough for the 0.8 s the whole flash takes.
  Frames(20, 0.05f);  // 0.3 s in, 0.2 s shown, 0.3 s out
  EXPECT_EQ(grid->status, GridMesh::Status::Hiding);
  EXPECT_FALSE(grid->gameObject()->activeSelf());

  // Grids shown by the scripts have no time limit, which a negative showTime stands for. A move
  // near the edge must leave it alone, or the grid would fade out while the scripts still want it.
  terrian->ActiveGrids();
  Frames(10, 0.05f);
  EXPECT_EQ(grid->status, GridMesh::Status::Showing);
  terrian->MoveTo(5.0f, 120.0f);
  EXPECT_LT(grid->showTime, 0.0f);  // no flash: the show time stays unlimited
  Frames(20, 0.05f);
  EXPECT_EQ(grid->status, GridMesh::Status::Showing);
  terrian->DeactiveGrids();
  Frames(10, 0.05f);
  EXPECT_EQ(grid->status, GridMesh::Status::Hiding);
}

TEST_F(TerrianTest, BuildAllianceMarksTheMeshesDirtyOnlyWhenTheTerritoryChanged) {
  Initiate();
  BuildAt(100.0f, 100.0f);
  // Coordinates are cut, not rounded: 48.9 becomes tile 48. The later call with 48.0 therefore
  // describes the same territory and causes no rebuild.
  terrian->BuildAlliance(Floats({48.9f, 48.2f, 3.0f, 2.0f}));
  EXPECT_TRUE(terrian->dirty);
  EXPECT_TRUE(terrian->IsAllianceChanged());
  Frames(1);
  EXPECT_FALSE(terrian->dirty);
  EXPECT_FALSE(terrian->IsAllianceChanged());
  // World position 98 is tile 49, inside the territory that starts at tile 48.
  EXPECT_GT(terrian->GetAllianceAlpha(98.0f, 98.0f), 0.0f);
  terrian->BuildAlliance(Floats({48.0f, 48.0f, 3.0f, 2.0f}));  // the same tiles after truncation
  EXPECT_FALSE(terrian->dirty);
}

TEST_F(TerrianTest, PlacementRefusesTilesOutsideTheMapAndInTheCentralSquare) {
  Initiate();
  // With the height bounds wide open no tile fails on its ground, so the refusals below can come
  // only from the map limits and the central square.
  terrian->shape.validMin = -1e9f;
  terrian->shape.validMax = 1e9f;
  for (auto [x, z] : {std::pair{-1, 5}, {5, -1}, {1000, 5}, {5, 1000}, {498, 498}, {501, 501}, {500, 499}})
    EXPECT_FALSE(terrian->IsGridPlaceable(x, z)) << x << "," << z;
  // Without a script nothing intersects.
  for (auto [x, z] : {std::pair{497, 498}, {502, 500}, {0, 0}, {999, 999}}) EXPECT_TRUE(terrian->IsGridPlaceable(x, z));
}

}  // namespace
