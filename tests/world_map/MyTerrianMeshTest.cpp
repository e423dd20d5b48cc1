#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "world_map/MyGridMesh.h"
#include "world_map/MyTerrianMesh.h"
#include "world_map/ZonedTerrainFixture.h"

namespace {

using engine::Vector3;

class MyTerrianMeshTest : public zonedtest::ZonedTerrainTest {
 protected:
  // 100 × 100 tiles of 10 units, centre (500, 500); a 4 × 4 tile window of one cell per tile (5 × 5 cells).
  MyTerrian* Make(std::vector<int32_t> zones, float noise = 0.0f) {
    MyTerrian* t = MakeTerrain();
    t->Initiate(1, 100, 100, std::move(zones), 10.0f, 0, 4, 4, 2, 0.0f, noise, 1);
    return t;
  }
  // Builds with the window origin at cell (col, row) (anchor 0: the followed point is the origin's corner).
  static void Build(MyTerrian* t, int col, int row) {
    t->MoveTo(static_cast<float>(col) * 10.0f + 1.0f, static_cast<float>(row) * 10.0f + 1.0f);
    Frames(1);
  }
  // Each layer's triangles as world-space corner triples, rounded and sorted, so that builds compare as sets.
  static std::vector<std::vector<std::array<long, 9>>> Triangles(const MyTerrianMesh& m) {
    std::vector<std::vector<std::array<long, 9>>> layers;
    for (const auto& list : m.zoneIndices()) {
      std::vector<std::array<long, 9>> tris;
      for (size_t i = 0; i + 2 < list.size(); i += 3) {
        std::array<long, 9> t{};
        for (int k = 0; k < 3; ++k) {
          const Vector3 p = m.vertices[list[i + k]] + m.terrainPos;
          t[k * 3] = std::lround(p.x * 1000);
          t[k * 3 + 1] = std::lround(p.y * 1000);
          t[k * 3 + 2] = std::lround(p.z * 1000);
        }
        tris.push_back(t);
      }
      std::sort(tris.begin(), tris.end());
      layers.push_back(std::move(tris));
    }
    return layers;
  }
};

TEST_F(MyTerrianMeshTest, WithoutZonesOneLayerOfPlainQuads) {
  MakeCamera(520, 520, 60);  // sees the whole window
  MyTerrian* t = Make({});
  Build(t, 50, 50);
  const MyTerrianMesh& m = *ground();
  ASSERT_EQ(m.layerCount(), 1);
  EXPECT_EQ(m.zoneIndices()[0].size(), 25u * 6u);
  EXPECT_EQ(m.vertices.size(), 36u);  // the 6 × 6 cell corners, shared
  EXPECT_EQ(m.mesh->subMeshCount(), 1);
  EXPECT_EQ(m.mesh->GetIndices(0).size(), 150u);
  for (const engine::Color& c : m.colors()) EXPECT_EQ(c, engine::Color(0.2f, 0.2f, 0.2f, 1.0f));
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(m.CellLevel(c, r), 1);
  // Positions are relative to the root, heights the flat 0.1, UVs from the world point.
  EXPECT_EQ(m.terrainPos, Vector3(501, 0, 501));
  const Vector3 first = m.vertices[m.zoneIndices()[0][0]] + m.terrainPos;
  EXPECT_EQ(first, Vector3(500, 0.1f, 500));
  EXPECT_EQ(m.mesh->uv().size(), m.vertices.size());
  // The first quad is q0, q2, q1, q1, q2, q3 of the corners (x, z), (x + 1, z), (x, z + 1), (x + 1, z + 1).
  const auto& idx = m.zoneIndices()[0];
  auto at = [&](uint32_t i) { return m.vertices[i] + m.terrainPos; };
  EXPECT_EQ(at(idx[0]), Vector3(500, 0.1f, 500));
  EXPECT_EQ(at(idx[1]), Vector3(500, 0.1f, 510));
  EXPECT_EQ(at(idx[2]), Vector3(510, 0.1f, 500));
  EXPECT_EQ(at(idx[5]), Vector3(510, 0.1f, 510));
}

TEST_F(MyTerrianMeshTest, OnlyVisibleCellsAreMeshed) {
  MakeCamera(530, 530, 8);  // sees about x in 520.1 … 539.9, z in 520.5 … 538.1
  MyTerrian* t = Make({});
  Build(t, 50, 50);
  // Cell centres 505 … 545: columns 2 and 3 of rows 2 and 3.
  EXPECT_EQ(ground()->zoneIndices()[0].size(), 4u * 6u);
  EXPECT_EQ(ground()->CellLevel(0, 0), 0);
  EXPECT_EQ(ground()->CellLevel(1, 2), 0);
  EXPECT_EQ(ground()->CellLevel(2, 2), 1);
  EXPECT_EQ(ground()->CellLevel(3, 3), 1);
  EXPECT_EQ(ground()->CellLevel(3, 4), 0);
}

TEST_F(MyTerrianMeshTest, ZoneEdgeCellsAreSubdividedAndStitched) {
  MakeCamera(605, 505, 60);
  MyTerrian* t = Make({100}, 0.037f);
  Build(t, 58, 48);  // cells x 580 … 630: centres 585 and 595 on the ramp of zone 0 (its edge at 600)
  const MyTerrianMesh& m = *ground();
  ASSERT_EQ(m.layerCount(), 2);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(m.CellLevel(0, r), 2);
    EXPECT_EQ(m.CellLevel(1, r), 2);
    EXPECT_EQ(m.CellLevel(2, r), 1);
    EXPECT_EQ(m.CellLevel(4, r), 1);
  }
  // Layer 0 holds the quads touching the zone: the 2 × 2 quads of columns 0 and 1 and the single quads of
  // column 2 (its left edge lies on the zone's border); layer 1 holds every quad touching the ramp or the
  // outside: all of them.
  EXPECT_EQ(m.zoneIndices()[0].size(), 5u * (4 + 4 + 1) * 6u);
  EXPECT_EQ(m.zoneIndices()[1].size(), 5u * (4 + 4 + 1 + 1 + 1) * 6u);

  // The midpoints on the edge between column 1 (divided) and column 2 (not) lie on the straight edge.
  for (const auto& list : m.zoneIndices()) {
    for (uint32_t i : list) {
      const Vector3 p = m.vertices[i] + m.terrainPos;
      if (std::fabs(p.x - 600.0f) > 1e-3f) continue;
      const float z0 = std::floor(p.z / 10.0f) * 10.0f;
      if (std::fabs(p.z - z0 - 5.0f) > 1e-3f) continue;  // a midpoint
      const float expected = (t->CalY(600, z0) + t->CalY(600, z0 + 10)) * 0.5f;
      EXPECT_NEAR(p.y, expected, 1e-5f) << p.z;
    }
  }
  // Alphas follow the zone edges: 0 on the border, 1 two tiles away.
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vector3 p = m.vertices[i] + m.terrainPos;
    EXPECT_NEAR(m.colors()[i].a, t->GetZoneAlpha(p.x, p.z), 1e-6f);
  }
}

TEST_F(MyTerrianMeshTest, ScrollingCarriesCellsOverAndMatchesAFreshBuild) {
  MakeCamera(600, 500, 60);
  MyTerrian* scrolled = Make({100}, 0.037f);
  Build(scrolled, 58, 48);
  EXPECT_FALSE(ground()->reuse());
  // Back by one cell on both axes: the carried cells keep their heights, and no stitched edge of the old
  // build lies on its window's border (where a fresh build would not stitch).
  Build(scrolled, 57, 47);
  EXPECT_TRUE(ground()->reuse());
  EXPECT_EQ(ground()->prevOriginCol, 58);
  EXPECT_EQ(ground()->delta, Vector3(10, 0, 10));
  const auto carried = Triangles(*ground());
  MyTerrianMesh* carriedMesh = ground();

  MyTerrian* fresh = Make({100}, 0.037f);
  Build(fresh, 57, 47);
  EXPECT_FALSE(ground()->reuse());
  EXPECT_EQ(Triangles(*ground()), carried);
  for (size_t i = 0; i < carriedMesh->vertices.size(); ++i) {
    const Vector3 p = carriedMesh->vertices[i] + carriedMesh->terrainPos;
    EXPECT_NEAR(carriedMesh->colors()[i].a, fresh->GetZoneAlpha(p.x, p.z), 1e-5f);
    const engine::Vector2 uv = carriedMesh->mesh->uv()[i];
    EXPECT_NEAR(uv.x, p.x * carriedMesh->uvScale + static_cast<float>(carriedMesh->uvOffsetU), 1e-3f);
  }

  // A zoom change starts again from nothing.
  scrolled->SetScale(2.0f, 580, 480);
  Frames(1);
  EXPECT_FALSE(carriedMesh->reuse());
}

TEST_F(MyTerrianMeshTest, AWindowBeyondThePackedRangesStillScrollsCorrectly) {
  // 110 × 110 cells of one quad: 72,600 indices in the one layer, more than a packed start can hold. Cells
  // whose range does not fit are rebuilt on the next scroll instead of copied from a wrapped range.
  MakeCamera(100, 100, 90);
  MyTerrian* scrolled = MakeTerrain();
  scrolled->Initiate(1, 400, 400, {}, 1.0f, 0, 109, 109, 1, 0.0f, 0.0f, 1);
  scrolled->MoveTo(45.5f, 45.5f);
  Frames(1);
  ASSERT_GT(ground()->zoneIndices()[0].size(), 65536u);
  scrolled->MoveTo(46.5f, 46.5f);
  Frames(1);
  ASSERT_TRUE(ground()->reuse());
  const auto carried = Triangles(*ground());

  MyTerrian* fresh = MakeTerrain();
  fresh->Initiate(1, 400, 400, {}, 1.0f, 0, 109, 109, 1, 0.0f, 0.0f, 1);
  fresh->MoveTo(46.5f, 46.5f);
  Frames(1);
  EXPECT_EQ(Triangles(*ground()), carried);
}

TEST_F(MyTerrianMeshTest, GridCellsOfTwoTilesOnEvenCoordinates) {
  MakeCamera(10, 10, 3);  // a few tiles round (10, 10) on screen
  MyTerrian* t = MakeTerrain();
  t->Initiate(1, 40, 40, {}, 1.0f, 0, 12, 12, 1, 0.5f, 0.0f, 2);
  Run("Blocked['10,12'] = true");
  t->MoveTo(10, 10);
  Frames(1);
  t->ActiveGrids();
  const MyGridMesh& g = *grid();
  EXPECT_EQ(g.gridOriginX, t->LeftGrid() - 1);
  ASSERT_EQ(g.vertices.size() % 4, 0u);
  ASSERT_FALSE(g.vertices.empty());

  std::set<std::pair<int, int>> drawn;
  for (size_t q = 0; q < g.vertices.size(); q += 4) {
    const Vector3 a = g.vertices[q] + g.terrainPos, d = g.vertices[q + 3] + g.terrainPos;
    const int x = static_cast<int>(std::lround(a.x)), z = static_cast<int>(std::lround(a.z));
    EXPECT_NEAR(a.x - x, MyGridMesh::kInset, 1e-4f);
    EXPECT_NEAR(d.x, x + 2 - MyGridMesh::kInset, 1e-4f);
    EXPECT_NEAR(d.z, z + 2 - MyGridMesh::kInset, 1e-4f);
    EXPECT_NEAR(a.y, 0.1f, 1e-6f);
    EXPECT_EQ(g.mesh->uv()[q + 1], engine::Vector2(1, 0));
    drawn.emplace(x, z);
  }
  std::set<std::pair<int, int>> expected;
  bool ownCornerHidden = false;
  for (int z = 0; z <= 40; z += 2) {
    for (int x = 0; x <= 40; x += 2) {
      const bool own = t->IsTileVisible(x, z);
      const bool any =
          own || t->IsTileVisible(x + 2, z) || t->IsTileVisible(x, z + 2) || t->IsTileVisible(x + 2, z + 2);
      if (!any || x >= 40 || z >= 40 || (x == 10 && z == 12)) continue;
      expected.emplace(x, z);
      ownCornerHidden = ownCornerHidden || !own;
    }
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_TRUE(ownCornerHidden);  // some drawn cells show only through another corner
  EXPECT_EQ(drawn.count({10, 12}), 0u);
  // Neighbouring drawn cells are 2 × inset apart.
  EXPECT_TRUE(drawn.count({10, 10}) && drawn.count({12, 10}));
  EXPECT_EQ(g.colors().size(), g.vertices.size());
  EXPECT_EQ(g.indices.size(), drawn.size() * 6);
}

TEST_F(MyTerrianMeshTest, GridAlphaSetsTheRenderersOwnMaterial) {
  MyTerrian* t = MakeTerrain();
  auto material = std::make_shared<engine::Material>(nullptr);
  grid()->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  t->Initiate(1, 10, 10, {}, 1.0f, 0, 2, 2, 1, 0.5f, 0.0f, 1);
  grid()->SetAlpha(0.0f);
  const auto own = grid()->GetComponent<engine::MeshRenderer>()->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NEAR(own->GetColor("_Color").a, 0.06f, 1e-6f);
  grid()->SetAlpha(1.0f);
  EXPECT_NEAR(own->GetColor("_Color").a, 0.6f, 1e-6f);
}

}  // namespace
