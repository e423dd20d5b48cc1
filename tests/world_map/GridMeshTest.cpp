#include "world_map/GridMesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "IslandFixture.h"

namespace {

using Status = GridMesh::Status;
using islandtest::IslandTest;

class GridMeshTest : public IslandTest {
 protected:
  float MaterialAlpha() const {
    return grid->meshRenderer->material()->GetColor("_Color").a;
  }
};

TEST_F(GridMeshTest, FadesFollowTheirStatesAndTheShowTime) {
  Initiate();
  ASSERT_EQ(grid->status, Status::Hiding);
  grid->FadeOut();  // nothing to fade
  EXPECT_EQ(grid->status, Status::Hiding);

  grid->FadeIn(0.5f);
  EXPECT_EQ(grid->status, Status::FadeIn);
  EXPECT_TRUE(grid->gameObject()->activeSelf());
  EXPECT_NEAR(MaterialAlpha(), 0.1f * 0.6f, 1e-6f);  // the lowest alpha input
  Frames(3, 0.08f);
  EXPECT_EQ(grid->status, Status::FadeIn);
  EXPECT_NEAR(grid->alphaInput(), 0.8f, 1e-4f);
  EXPECT_NEAR(MaterialAlpha(), 0.8f * 0.6f, 1e-4f);
  grid->FadeIn(0.5f);  // while fading in: only the show time
  EXPECT_EQ(grid->status, Status::FadeIn);
  Frames(1, 0.08f);
  EXPECT_EQ(grid->status, Status::Showing);
  EXPECT_NEAR(MaterialAlpha(), 0.6f, 1e-6f);
  Frames(6, 0.08f);
  EXPECT_EQ(grid->status, Status::Showing);
  Frames(1, 0.08f);  // 0.5 s shown
  EXPECT_EQ(grid->status, Status::FadeOut);
  Frames(1, 0.08f);
  EXPECT_NEAR(grid->alphaInput(), 0.22f / 0.3f, 1e-4f);
  grid->FadeIn(-1.0f);  // during the fade-out: starts again from 0
  EXPECT_EQ(grid->status, Status::FadeIn);
  EXPECT_FLOAT_EQ(grid->alphaInput(), 0.0f);
  Frames(60, 0.08f);  // no time limit
  EXPECT_EQ(grid->status, Status::Showing);
  grid->FadeOut();
  Frames(3, 0.08f);
  EXPECT_EQ(grid->status, Status::FadeOut);
  Frames(1, 0.08f);
  EXPECT_EQ(grid->status, Status::Hiding);
  EXPECT_FALSE(grid->gameObject()->activeSelf());
}

TEST_F(GridMeshTest, QuadsCoverOnlyPlaceableTilesInsideTheMapFromUVOriginZero) {
  Initiate();
  terrian->shape.validMin = -1e9f;  // every tile valid, so the map edge and the central square decide
  terrian->shape.validMax = 1e9f;
  for (auto [x, z] : {std::pair{4.0f, 4.0f}, {1000.0f, 1000.0f}}) {
    Aim(x, z, 40.0f);
    BuildAt(x, z);
    terrian->ActiveGrids();
    const auto& verts = grid->vertices;
    const auto& uvs = grid->uvs;
    ASSERT_FALSE(grid->indices.empty()) << x;
    for (size_t i = 0; i < grid->indices.size(); i += 6) {
      // q0 of each quad is its lower-left corner, at tile (gridOrigin + uv).
      const engine::Vector2 uv = uvs[grid->indices[i]];
      const int32_t tx = grid->gridOriginX + static_cast<int32_t>(uv.x);
      const int32_t tz = grid->gridOriginZ + static_cast<int32_t>(uv.y);
      EXPECT_TRUE(tx >= 0 && tz >= 0 && tx < 1000 && tz < 1000) << tx << "," << tz;
      EXPECT_FALSE(tx >= 498 && tx < 502 && tz >= 498 && tz < 502) << tx << "," << tz;
      const engine::Vector3 p = verts[grid->indices[i]] + grid->terrainPos;
      EXPECT_FLOAT_EQ(p.x, tx * 2.0f);
      EXPECT_NEAR(p.y, terrian->CalY(tx * 2.0f, tz * 2.0f), 1e-4f);
    }
    terrian->DeactiveGrids();
    Frames(30, 0.05f);
  }
  // UVs count tiles from the grid origin, one unit per tile.
  for (size_t i = 0; i < grid->vertices.size(); ++i) {
    const engine::Vector3 p = grid->vertices[i] + grid->terrainPos;
    EXPECT_FLOAT_EQ(grid->uvs[i].x, p.x / 2.0f - static_cast<float>(grid->gridOriginX));
    EXPECT_FLOAT_EQ(grid->uvs[i].y, p.z / 2.0f - static_cast<float>(grid->gridOriginZ));
  }
}

}  // namespace
