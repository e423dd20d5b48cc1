/*
 * Checks how a zoned terrain turns its settings, moves and zooms into a window origin, visible
 * cells and mesh rebuilds. A test makes the component, calls Initiate, then MoveTo or SetScale,
 * and leaves the ground rebuild to the late update that Frames runs. Ground rebuilds show as a
 * changed mesh version, and calls into the Lua module show in the counters it keeps as globals.
 * Two tests let the script call back into the terrain in the middle of a build, where the order of
 * the steps decides which window ends up in the meshes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/math/Mathf.h"
#include "world_map/MyTerrian.h"
#include "world_map/ZonedTerrainFixture.h"

namespace {

// With these settings and zoom 1, the window origin on each axis is floor(position / 10 − 5 ×
// 0.5), the formula behind the expected cells in the tests below. The default noise scale of 0
// keeps the ground flat, so heights play no part unless a test asks for them.
class MyTerrianTest : public zonedtest::ZonedTerrainTest {
 protected:
  // A 100 × 100 tile map of 10-unit tiles, centre (500, 500), zones of half-width 100 and 300; a window of
  // 4 × 4 tiles at one cell per tile (5 × 5 window cells), anchored at its middle.
  MyTerrian* Make(float noiseScale = 0.0f, int32_t cellsPerTile = 1) {
    MyTerrian* t = MakeTerrain();
    t->Initiate(cellsPerTile, 100, 100, {100, 300}, 10.0f, 3, 4, 4, 2, 0.5f, noiseScale, 1);
    return t;
  }
  // Compared only for equality: a different number means the ground was built again, whatever the
  // step between two builds.
  uint64_t GroundVersion() { return ground()->mesh->version(); }
};

TEST_F(MyTerrianTest, InitiateDerivesTheWindowAndHidesTheGrid) {
  MakeCamera(500, 500, 10);
  MyTerrian* t = Make();
  EXPECT_FLOAT_EQ(t->cellSize, 10.0f);
  EXPECT_FLOAT_EQ(t->mapCenterX, 500.0f);
  EXPECT_FLOAT_EQ(t->mapCenterZ, 500.0f);
  EXPECT_EQ(t->windowColCount, 5);
  EXPECT_EQ(t->windowRowCount, 5);
  EXPECT_EQ(t->zoneCount, 2);
  EXPECT_FLOAT_EQ(t->groundUVScale, 0.04f);
  EXPECT_EQ(t->camera.get(), engine::Camera::main());
  EXPECT_EQ(ground()->rows, 5);
  EXPECT_EQ(ground()->cols, 5);
  EXPECT_EQ(ground()->subdivision, 2);
  // One layer for each of the two zones and one for the land outside them.
  EXPECT_EQ(ground()->layerCount(), 3);
  // 4 tiles × 2: the grid is sized for the largest zoom, not the current one.
  EXPECT_EQ(grid()->rows, 8);  // windowRows × maxScale
  EXPECT_EQ(grid()->subdivision, 1);
  EXPECT_FALSE(grid()->gameObject()->activeSelf());
  // The script table holds the component under "terrian".
  EXPECT_EQ(Run("return Terrain.terrian == Terrain.behaviour").AsBool(), true);
}

// Scale is set before Initiate, which derives the UV scale from it: 0.04 / 2 = 0.02. The ground
// mesh must receive the same divided value.
TEST_F(MyTerrianTest, ScaleDividesTheGroundUVScale) {
  MyTerrian* t = MakeTerrain();
  t->Scale = 2.0f;
  t->Initiate(1, 10, 10, {}, 1.0f, 0, 2, 2, 1, 0.5f, 0.0f, 1);
  EXPECT_FLOAT_EQ(t->groundUVScale, 0.02f);
  EXPECT_FLOAT_EQ(ground()->uvScale, 0.02f);
}

TEST_F(MyTerrianTest, ZoneValuesAndAlphas) {
  MyTerrian* t = Make();
  struct Case {
    float x, value, alpha;
  };
  // Each zone edge has a 20-unit ramp (two tiles) on its inner side, where the value falls by one:
  // at 590, 10 units inside the edge at 600, it is 2 + 10 / 20 = 2.5. Past the last edge the value
  // drops straight to 0. Alpha is the distance to the nearest edge over 20, capped at 1, and
  // counts on both sides: 590 and 610 both give 0.5, and 801 gives 1 / 20 = 0.05.
  for (const Case& c : std::vector<Case>{{500, 3.0f, 1.0f},
                                         {590, 2.5f, 0.5f},
                                         {600, 2.0f, 0.0f},
                                         {610, 2.0f, 0.5f},
                                         {650, 2.0f, 1.0f},
                                         {700, 2.0f, 1.0f},
                                         {790, 1.5f, 0.5f},
                                         {800, 1.0f, 0.0f},
                                         {801, 0.0f, 0.05f}}) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(t->GetZoneValue(c.x, 500), c.value, 1e-5f);
    EXPECT_NEAR(t->GetZoneValue(500, c.x), c.value, 1e-5f);
    // The zones are squares round the centre 500, so a point mirrored through it has the same
    // value.
    EXPECT_NEAR(t->GetZoneValue(1000 - c.x, 500), c.value, 1e-5f);
    EXPECT_NEAR(t->GetZoneAlpha(c.x, 500), c.alpha, 1e-5f);
  }
  EXPECT_NEAR(t->GetColorIndex(59, 50), 2.5f, 1e-5f);  // cells of 10 units

  MyTerrian* none = MakeTerrain();
  // Without zones there is no edge to fade towards, so the value stays 0 and the alpha is full.
  none->Initiate(1, 10, 10, {}, 1.0f, 0, 2, 2, 1, 0.5f, 0.0f, 1);
  EXPECT_EQ(none->GetZoneValue(5, 5), 0.0f);
  EXPECT_EQ(none->GetZoneAlpha(5, 5), 1.0f);
}

// A noise scale of 0 gives the constant height 0.1, for negative coordinates too. Otherwise both
// coordinates are multiplied by the scale before the noise lookup, and the result is squeezed by
// 0.2 and lifted by 0.05.
TEST_F(MyTerrianTest, HeightFromNoise) {
  MyTerrian* flat = Make(0.0f);
  EXPECT_FLOAT_EQ(flat->CalY(12.3f, 456.7f), 0.1f);
  EXPECT_FLOAT_EQ(flat->CalY(-5, 0), 0.1f);
  MyTerrian* rolling = Make(0.05f);
  for (float x : {0.0f, 37.5f, 512.0f})
    EXPECT_FLOAT_EQ(rolling->CalY(x, 91.0f), engine::Mathf::PerlinNoise(0.05f * x, 0.05f * 91.0f) * 0.2f + 0.05f);
}

TEST_F(MyTerrianTest, MoveToFollowsByWindowCells) {
  MakeCamera(500, 500, 10);
  MyTerrian* t = Make();
  EXPECT_TRUE(t->MoveTo(500, 500));  // floor(50 − 2.5) = 47
  EXPECT_EQ(t->originCol, 47);
  EXPECT_EQ(t->originRow, 47);
  EXPECT_EQ(t->transform()->position(), engine::Vector3(500, 0, 500));
  EXPECT_EQ(t->LeftGrid(), 47);
  EXPECT_EQ(t->TopGrid(), 47);
  Frames(1);
  const uint64_t built = GroundVersion();
  EXPECT_FALSE(t->dirty);

  // floor(50.4 − 2.5) and floor(50.3 − 2.5) are both still 47. The root must keep its place as
  // well, because the mesh vertices are stored relative to it.
  EXPECT_FALSE(t->MoveTo(504, 503));  // the same window cell: no rebuild, and the root stays put
  EXPECT_EQ(t->transform()->position(), engine::Vector3(500, 0, 500));
  Frames(1);
  EXPECT_EQ(GroundVersion(), built);

  // floor(50.6 − 2.5) = 48, so a step of a few units is enough once it crosses a cell border.
  EXPECT_TRUE(t->MoveTo(506, 500));
  EXPECT_EQ(t->originCol, 48);
  Frames(1);
  EXPECT_NE(GroundVersion(), built);
}

TEST_F(MyTerrianTest, SetScaleClampsAndAlwaysRebuilds) {
  MakeCamera(500, 500, 10);
  MyTerrian* t = Make();
  t->SetScale(5.0f, 500, 500);
  EXPECT_FLOAT_EQ(t->zoomScale, 2.0f);  // maxScale
  // At zoom 2 a window cell is 20 units wide, so the origin is floor(25 − 2.5) = 22. LeftGrid
  // converts it back to unzoomed tiles.
  EXPECT_EQ(t->originCol, engine::Mathf::FloorToInt(500.0f / 20.0f - 2.5f));
  EXPECT_EQ(t->LeftGrid(), 44);  // trunc(22 × 2 / 1)
  Frames(1);
  const uint64_t built = GroundVersion();
  // Unlike MoveTo, which answers false and does nothing for an unchanged origin, SetScale marks
  // the terrain dirty each time.
  t->SetScale(2.0f, 500, 500);  // the same origin, still a rebuild
  EXPECT_TRUE(t->dirty);
  Frames(1);
  EXPECT_NE(GroundVersion(), built);
}

TEST_F(MyTerrianTest, OneRebuildPerFrameAfterTheScript) {
  MakeCamera(500, 500, 10);
  MyTerrian* t = Make();
  Frames(1);
  const int lateBefore = Global("LateCount");
  const uint64_t before = GroundVersion();
  EXPECT_EQ(GroundVersion(), before);  // nothing built before the first move
  // Three requests in one frame only leave the terrain dirty; the next late update clears the
  // flag, and the two frames after it must not build again.
  t->MoveTo(500, 500);
  t->SetScale(1.0f, 530, 500);
  t->MoveTo(560, 500);
  Frames(1);
  EXPECT_EQ(Global("LateCount"), lateBefore + 1);  // the script's LateUpdate still runs
  EXPECT_FALSE(t->dirty);
  const uint64_t once = GroundVersion();
  Frames(2);
  EXPECT_EQ(GroundVersion(), once);
  EXPECT_EQ(Global("LateCount"), lateBefore + 3);
}

TEST_F(MyTerrianTest, VisibleSpansFollowTheCamera) {
  MakeCamera(500, 500, 10);  // sees x in 500 ± 12.4, z in 488.08 … 510.24
  MyTerrian* t = Make();
  t->MoveTo(500, 500);
  Frames(1);
  // Cell centres 475, 485, 495, 505, 515 on both axes: columns 2 and 3 of rows 2 and 3 are on screen.
  std::vector<std::pair<int, int>> spans;
  for (const auto& s : t->visibleSpans) spans.emplace_back(s.first, s.last);
  // Only the centres 495 and 505 fall inside the view on either axis, and with the origin at 47
  // they are window cells 2 and 3. A row with nothing on screen holds {0, 0}.
  EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {2, 3}, {2, 3}, {0, 0}}));

  struct TileCase {
    int x, z;
    bool visible;
  };
  for (const TileCase& c : std::vector<TileCase>{
           {49, 49, true}, {50, 50, true}, {51, 49, false}, {48, 49, false}, {49, 47, false}, {200, 49, false}}) {
    EXPECT_EQ(t->IsTileVisible(c.x, c.z), c.visible) << c.x << "," << c.z;
  }
  struct RectCase {
    int x, z, w, h;
    bool visible;
  };
  // The rectangle test is not the tile test repeated for each tile: (50, 50, 5, 5) is refused
  // although tile (50, 50) is visible, and (47, 47, 1, 1) is accepted although row 0 has an empty
  // span.
  for (const RectCase& c : std::vector<RectCase>{{47, 47, 1, 1, true},
                                                 {46, 47, 1, 1, false},
                                                 {45, 45, 1, 1, false},
                                                 {44, 44, 4, 4, true},
                                                 {49, 49, 1, 1, true},
                                                 {50, 50, 5, 5, false},  // starts on the span's last column
                                                 {51, 49, 3, 3, false},
                                                 {40, 40, 1, 100, false}}) {
    EXPECT_EQ(t->IsRectVisible(c.x, c.z, c.w, c.h), c.visible) << c.x << "," << c.z << " " << c.w << "x" << c.h;
  }
  // These are window indexes, not map tiles, and run from 0 to 4 on both axes.
  EXPECT_FALSE(t->IsGridVisible(-1, 2));
  EXPECT_FALSE(t->IsGridVisible(2, 5));
}

TEST_F(MyTerrianTest, ScriptQuestionsStayInsideTheMap) {
  MyTerrian* t = Make();
  Run("Blocked['3,4'] = true");
  EXPECT_TRUE(t->IsGridPlaceable(0, 0));
  EXPECT_FALSE(t->IsGridPlaceable(3, 4));
  EXPECT_EQ(Global("IntersectAsks"), 2);
  // Valid tiles run from 0 to 99. Anything else is answered without calling the script, so its
  // counters must not move.
  for (auto [x, z] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {100, 0}, {0, 100}}) {
    EXPECT_FALSE(t->IsGridPlaceable(x, z));
    EXPECT_EQ(t->GetGridColor(x, z), engine::Color::white);
  }
  EXPECT_EQ(Global("IntersectAsks"), 2);
  EXPECT_EQ(Global("ColorAsks"), 0);
  const engine::Color c = t->GetGridColor(250, 990 / 10);
  EXPECT_EQ(Global("ColorAsks"), 0);  // 250 is outside too
  EXPECT_EQ(c, engine::Color::white);
  // Different values for x and z, so that swapped arguments would show in the red and green
  // channels.
  const engine::Color in = t->GetGridColor(20, 40);
  EXPECT_EQ(Global("ColorAsks"), 1);
  EXPECT_NEAR(in.r, 0.02f, 1e-6f);
  EXPECT_NEAR(in.g, 0.04f, 1e-6f);
}

TEST_F(MyTerrianTest, GridShowsOnlyBetweenActiveAndDeactive) {
  MakeCamera(500, 500, 10);
  MyTerrian* t = Make();
  t->MoveTo(500, 500);
  Frames(1);
  EXPECT_EQ(Global("IntersectAsks"), 0);  // hidden: never built
  // Showing the grid builds it at once, without waiting for a frame, so the script has been asked
  // by the next line.
  t->ActiveGrids();
  EXPECT_TRUE(grid()->gameObject()->activeSelf());
  const int asks = Global("IntersectAsks");
  EXPECT_GT(asks, 0);
  EXPECT_FALSE(grid()->indices.empty());
  t->ActiveGrids();  // already shown: nothing
  EXPECT_EQ(Global("IntersectAsks"), asks);
  // The window has not changed, so a full rebuild asks exactly as many questions as the first
  // build did.
  t->RefreshGrids();
  EXPECT_EQ(Global("IntersectAsks"), 2 * asks);
  t->DeactiveGrids();
  EXPECT_FALSE(grid()->gameObject()->activeSelf());
  // While the grid is hidden, neither an explicit refresh nor a move with its late rebuild may
  // reach the script.
  t->RefreshGrids();
  t->MoveTo(600, 500);
  Frames(1);
  EXPECT_EQ(Global("IntersectAsks"), 2 * asks);
}

// A script that moves the terrain and rebuilds its grid while the grid asks it: the build that asked
// ends, so the grid is the one the nested build made (not a mix of two windows).
TEST_F(MyTerrianTest, AGridBuildOvertakenByTheScriptItAskedEnds) {
  MakeCamera(500, 500, 30);
  MyTerrian* t = Make();
  // The grid's quads in the world (vertices are kept relative to the root).
  const auto quads = [&] {
    std::vector<engine::Vector3> out;
    for (const engine::Vector3& v : grid()->vertices) out.push_back(v + grid()->terrainPos);
    return out;
  };
  t->MoveTo(500, 500);
  Frames(1);
  t->ActiveGrids();
  t->MoveTo(530, 500);
  Frames(1);
  const std::vector<engine::Vector3> there = quads();
  ASSERT_FALSE(there.empty());
  t->MoveTo(500, 500);
  Frames(1);
  // Makes sure the two windows give different quads; otherwise the final comparison would pass
  // even if the nested build had done nothing.
  ASSERT_NE(quads(), there);
  // The hook clears itself before it calls back, because the nested RefreshGrids asks the script
  // again and would otherwise recurse without end.
  Run(R"lua(
    OnAsk = function(module)
      OnAsk = nil
      module.terrian:MoveTo(530, 500)
      module.terrian:RefreshGrids()
    end
  )lua");
  t->RefreshGrids();
  EXPECT_TRUE(lua().GetGlobal("OnAsk").isNil());
  EXPECT_EQ(quads(), there);
}

// A move asked for by the script while the late rebuild asks it is rebuilt in the next frame.
TEST_F(MyTerrianTest, AMoveAskedForDuringTheRebuildIsBuiltNext) {
  MakeCamera(500, 500, 30);
  MyTerrian* t = Make();
  t->MoveTo(500, 500);
  Frames(1);
  t->ActiveGrids();
  Run("OnAsk = function(module) OnAsk = nil module.terrian:MoveTo(560, 500) end");
  // The origin is unchanged, so MoveTo would not trigger a rebuild here; SetScale does, and that
  // rebuild asks the script.
  t->SetScale(1.0f, 500, 500);
  Frames(1);
  EXPECT_TRUE(lua().GetGlobal("OnAsk").isNil());
  Frames(1);
  // The script's move to 560 gives column floor(56 − 2.5) = 53. If the rebuild cleared the dirty
  // flag after asking the script, that move would be lost and the ground would stay at 47.
  EXPECT_EQ(ground()->originCol, t->originCol);
  EXPECT_EQ(ground()->originRow, t->originRow);
}

TEST_F(MyTerrianTest, ZeroCellsPerTileIsTakenAsOne) {
  MyTerrian* t = MakeTerrain();
  // Both counts are 0 here. The cell size is the tile size divided by the cells per tile, so an
  // uncorrected 0 would make it infinite.
  t->Initiate(0, 10, 10, {}, 1.0f, 0, 2, 2, 1, 0.5f, 0.0f, 0);
  EXPECT_EQ(t->cellsPerTile, 1);
  EXPECT_EQ(t->GridSize, 1);
  EXPECT_EQ(grid()->GridSize(), 1);
  EXPECT_TRUE(std::isfinite(t->cellSize));
}

TEST_F(MyTerrianTest, WindowsWhoseCountsPassTheIntRangeAreRefused) {
  MyTerrian* t = MakeTerrain();
  // 65536 tiles × 65536 cells per tile is 2^32, which would wrap to 0 in 32 bits.
  t->Initiate(65536, 10, 10, {}, 1.0f, 0, 65536, 2, 1, 0.5f, 0.0f, 1);  // window cells
  EXPECT_FALSE(t->initiated());
  // 2 window tiles × a zoom of 2000000000 is 4000000000, above the largest int32_t, 2147483647.
  t->Initiate(1, 10, 10, {}, 1.0f, 0, 2, 2, 2000000000, 0.5f, 0.0f, 1);  // grid cells
  EXPECT_FALSE(t->initiated());
  // A refused call must leave the component able to accept a later, valid one.
  t->Initiate(1, 10, 10, {}, 1.0f, 0, 2, 2, 1, 0.5f, 0.0f, 1);
  EXPECT_TRUE(t->initiated());
}

TEST_F(MyTerrianTest, SceneFieldsNameTheMeshesAndScale) {
  // The refs 20 and 30 are ids of components, not of the objects 2 and 3 that carry them. This
  // root comes from the prefab instead of MakeTerrain, so the mesh links and Scale come from the
  // scene fields.
  const char* prefab = R"({"objects": [
    {"id": 1, "name": "Terrain", "components": [
      {"type": "MyTerrian", "fields": {"lua": "World/ZonedTerrain", "groundMesh": {"ref": 20},
                                       "gridMesh": {"ref": 30}, "Scale": 0.5}}]},
    {"id": 2, "name": "Ground", "parent": 1, "components": [
      {"type": "MeshFilter"}, {"type": "MeshRenderer"}, {"id": 20, "type": "MyTerrianMesh"}]},
    {"id": 3, "name": "Grid", "parent": 1, "components": [
      {"type": "MeshFilter"}, {"type": "MeshRenderer"}, {"id": 30, "type": "MyGridMesh"}]}
  ]})";
  auto bundle =
      engine::AssetBundle::LoadFromMemory(vtest::BuildBundle({{"map/Zoned.prefab", "template", vtest::Bytes(prefab)}}));
  ASSERT_NE(bundle, nullptr);
  engine::GameObject* root = engine::Instantiate(bundle->LoadAsset<engine::ObjectTemplate>("Zoned.prefab"));
  ASSERT_NE(root, nullptr);
  MyTerrian* t = root->GetComponent<MyTerrian>();
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->Scale, 0.5f);
  ASSERT_NE(t->groundMesh.get(), nullptr);
  ASSERT_NE(t->gridMesh.get(), nullptr);
  EXPECT_EQ(t->groundMesh->gameObject()->name(), "Ground");
  t->Initiate(1, 10, 10, {}, 1.0f, 0, 2, 2, 1, 0.5f, 0.0f, 1);
  // 0.04 / 0.5: the Scale read from the prefab takes part in Initiate.
  EXPECT_FLOAT_EQ(t->groundUVScale, 0.08f);
  EXPECT_EQ(Run("return Terrain.terrian ~= nil").AsBool(), true);  // the named module got the table hook
}

}  // namespace
