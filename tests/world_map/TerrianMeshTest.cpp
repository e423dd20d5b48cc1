#include "world_map/TerrianMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "IslandFixture.h"

namespace {

using engine::Vector3;
using islandtest::IslandTest;

// A triangle by its corners' ground positions in quarter units, with the corners' heights.
using TriangleKey = std::array<std::pair<int64_t, int64_t>, 3>;
using Triangles = std::map<TriangleKey, std::array<float, 3>>;

class TerrianMeshTest : public IslandTest {
 protected:
  // The ground's triangles of one submesh in world space.
  Triangles WorldTriangles(int submesh) const {
    Triangles out;
    const auto& verts = ground->mesh->vertices();
    const auto& list = ground->mesh->GetIndices(submesh);
    const Vector3 origin = ground->terrainPos;
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
      TriangleKey key;
      std::array<float, 3> heights{};
      for (int k = 0; k < 3; ++k) {
        const Vector3 p = verts[list[i + static_cast<size_t>(k)]] + origin;
        key[static_cast<size_t>(k)] = {std::llround(p.x * 4.0f), std::llround(p.z * 4.0f)};
        heights[static_cast<size_t>(k)] = p.y;
      }
      out.emplace(key, heights);
    }
    return out;
  }

  // Follows a point with the whole window in view; the default lies by the land square's corner, with land,
  // shore and open sea in the window.
  void BuildOnShore(float x = kShoreX + 2.0f, float z = 1052.0f) {
    Initiate();
    Aim(x, z, 40.0f);
    BuildAt(x, z);
  }
};

TEST(ShoreFlagsTest, ABlendSetsTheSidesAndTheBand) {
  struct Case {
    float blend;
    bool band, sea, land;
  };
  for (const Case& c : {Case{-1.0f, false, true, false}, Case{-0.5f, true, true, false}, Case{0.0f, true, false, false},
                        Case{0.3f, true, false, true}, Case{1.0f, false, false, true}}) {
    ShoreFlags f;
    f.Classify(c.blend);
    EXPECT_EQ(f.inBand, c.band) << c.blend;
    EXPECT_EQ(f.seaSide, c.sea) << c.blend;
    EXPECT_EQ(f.landSide, c.land) << c.blend;
  }
  // Flags are only ever set: a quad with corners on both sides goes to both.
  ShoreFlags f;
  f.Classify(-1.0f);
  f.Classify(1.0f);
  EXPECT_TRUE(f.seaSide && f.landSide);
  EXPECT_FALSE(f.inBand);
}

TEST_F(TerrianMeshTest, EachTriangleSitsInTheSubmeshesItsCornersCallFor) {
  BuildOnShore();
  ASSERT_EQ(ground->mesh->subMeshCount(), 3);
  const auto& verts = ground->mesh->vertices();
  const Vector3 origin = ground->terrainPos;
  std::array<size_t, 3> sizes{};
  for (int submesh = 0; submesh < 3; ++submesh) {
    const auto& list = ground->mesh->GetIndices(submesh);
    sizes[static_cast<size_t>(submesh)] = list.size();
    for (size_t i = 0; i < list.size(); i += 6) {  // one quad: q0 q2 q1 q1 q2 q3
      ShoreFlags f;
      for (size_t k : {0u, 1u, 2u, 5u}) {
        const Vector3 p = verts[list[i + k]] + origin;
        f.Classify(terrian->GetShoreBlend(p.x, p.z));
      }
      const bool expected = submesh == 0 ? f.inBand : submesh == 1 ? f.seaSide : f.landSide;
      EXPECT_TRUE(expected) << submesh << " quad " << i / 6;
    }
  }
  for (size_t n : sizes) EXPECT_GT(n, 0u);  // the window spans sea, shore and land
  EXPECT_EQ(ground->mesh->vertexCount(), ground->vertexCount);
  EXPECT_EQ(ground->mesh->colors().size(), verts.size());
  EXPECT_EQ(ground->mesh->uv().size(), verts.size());
  EXPECT_EQ(ground->uvOffsetU % 5, 0);
}

TEST_F(TerrianMeshTest, ShoreCellsAreSplitAndTheirEdgeMidpointsLieOnTheNeighboursStraightEdge) {
  BuildOnShore();
  const int32_t C = ground->cols, R = ground->rows;
  const auto level = [&](int32_t c, int32_t r) {
    return ground->cellLevels[static_cast<size_t>(r) * static_cast<size_t>(C) + static_cast<size_t>(c)];
  };
  const float s = ground->scaledCellSize;
  const Vector3 origin = ground->terrainPos;
  int split = 0, stitched = 0;
  for (int32_t r = 0; r < R; ++r) {
    for (int32_t c = 0; c < C; ++c) {
      if (level(c, r) == 2) ++split;
      // The vertical edge between (c − 1, r) and (c, r), and the horizontal one between (c, r − 1) and (c, r).
      for (bool vertical : {true, false}) {
        const int32_t nc = vertical ? c - 1 : c, nr = vertical ? r : r - 1;
        if (nc < 0 || nr < 0 || level(c, r) == 0 || level(nc, nr) == 0 || level(c, r) == level(nc, nr)) continue;
        const int32_t sx = vertical ? c * 2 : c * 2 + 1, sz = vertical ? r * 2 + 1 : r * 2;
        const int32_t entry = ground->vertexIndexMap[static_cast<size_t>(sx) +
                                                     static_cast<size_t>(sz) * static_cast<size_t>(ground->gridStride)];
        ASSERT_GT(entry, 0);
        const float x0 = s * static_cast<float>(c + ground->originCol);
        const float z0 = s * static_cast<float>(r + ground->originRow);
        const float h0 = terrian->CalY(x0, z0);
        const float h1 = vertical ? terrian->CalY(x0, z0 + s) : terrian->CalY(x0 + s, z0);
        EXPECT_NEAR(ground->vertices[static_cast<size_t>(entry - 1)].y + origin.y, (h0 + h1) * 0.5f, 1e-5f);
        ++stitched;
      }
    }
  }
  EXPECT_GT(split, 0);
  EXPECT_GT(stitched, 0);
}

TEST_F(TerrianMeshTest, AScrollCarriesTheSharedCellsOverAndAZoomBuildsAnew) {
  BuildOnShore();
  const std::array<Triangles, 3> before = {WorldTriangles(0), WorldTriangles(1), WorldTriangles(2)};
  const std::vector<Vector3> oldVertices = ground->vertices;

  terrian->MoveTo(kShoreX + 5.0f, 1053.0f);  // three columns and one row on
  Frames(1);
  ASSERT_TRUE(ground->reuse);
  size_t shared = 0;
  for (int submesh = 0; submesh < 3; ++submesh) {
    for (const auto& [key, heights] : WorldTriangles(submesh)) {
      auto it = before[static_cast<size_t>(submesh)].find(key);
      if (it == before[static_cast<size_t>(submesh)].end()) continue;
      ++shared;
      for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(heights[k], it->second[k], 1e-4f);
    }
  }
  EXPECT_GT(shared, before[0].size() / 2);
  // Carried vertices are not in the new build's index map: fewer made than the mesh holds.
  int made = 0;
  for (int32_t e : ground->vertexIndexMap) made += e > 0;
  EXPECT_LT(made, ground->vertexCount);

  terrian->SetScale(2.0f, kShoreX + 5.0f, 1053.0f);
  Frames(1);
  EXPECT_FALSE(ground->reuse);
  made = 0;
  for (int32_t e : ground->vertexIndexMap) made += e > 0;
  EXPECT_EQ(made, ground->vertexCount);
  EXPECT_FLOAT_EQ(ground->scaledCellSize, 2.0f);
}

TEST_F(TerrianMeshTest, ATerritoryChangeRecoloursCarriedVertices) {
  BuildOnShore(kCenter - 10.0f, kCenter);
  for (const engine::Color& c : ground->colors) EXPECT_EQ(c.r, 0.0f);
  std::vector<float> rect = {490.0f, 490.0f, 20.0f, 20.0f};
  std::vector<uint8_t> bytes(16);
  std::memcpy(bytes.data(), rect.data(), 16);
  terrian->BuildAlliance(Vantor::StringBytes(std::move(bytes)));
  Frames(1);
  EXPECT_TRUE(ground->reuse);
  EXPECT_TRUE(ground->allianceChanged);
  float most = 0.0f;
  for (const engine::Color& c : ground->colors) most = std::max(most, c.r);
  EXPECT_FLOAT_EQ(most, 0.2f);  // full tint × 0.2 inside the territory
}

}  // namespace
