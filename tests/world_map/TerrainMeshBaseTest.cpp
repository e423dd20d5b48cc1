/*
 * Checks that ground texture coordinates stay tied to scene position while the visible window
 * moves. A first build creates its vertices from scratch; a small move then reuses part of them,
 * and the same check runs after both.
 */
#include "world_map/TerrainMeshBase.h"

#include <gtest/gtest.h>

#include <cmath>

#include "IslandFixture.h"

namespace {

using engine::Vector3;

class TerrainMeshBaseTest : public islandtest::IslandTest {
 protected:
  // Every vertex, made or carried over, takes its UV from its scene position and the window's snapped shift.
  void ExpectGroundUVs() const {
    const float s = ground->scaledCellSize, k = ground->uvScale;
    const auto snapped = [&](int32_t origin) {
      // The cast and the integer division both cut towards zero, so the shift is a multiple of 5:
      // -12.7 becomes -12, then -10.
      return 5 * (static_cast<int32_t>(-static_cast<float>(origin) * s * k) / 5);
    };
    EXPECT_EQ(ground->uvOffsetU, snapped(ground->originCol));
    EXPECT_EQ(ground->uvOffsetV, snapped(ground->originRow));
    const auto& uv = ground->mesh->uv();
    ASSERT_EQ(uv.size(), ground->vertices.size());
    ASSERT_GT(uv.size(), 0u);
    for (size_t i = 0; i < uv.size(); ++i) {
      // Vertices are stored relative to terrainPos, so it is added back to get the scene position.
      const Vector3 p = ground->vertices[i] + ground->terrainPos;
      const engine::Vector2 expected = ground->GetGroundUV(p.x, p.z);
      EXPECT_NEAR(uv[i].x, p.x * k + static_cast<float>(ground->uvOffsetU), 1e-3f) << i;
      EXPECT_NEAR(uv[i].y, p.z * k + static_cast<float>(ground->uvOffsetV), 1e-3f) << i;
      EXPECT_NEAR(uv[i].x, expected.x, 1e-3f) << i;
      EXPECT_NEAR(uv[i].y, expected.y, 1e-3f) << i;
    }
  }
};

TEST_F(TerrainMeshBaseTest, GroundUVsFollowTheWindowBeforeAndAfterAScroll) {
  Initiate();
  Aim(kShoreX + 2.0f, 1052.0f, 40.0f);
  BuildAt(kShoreX + 2.0f, 1052.0f);
  ASSERT_FALSE(ground->reuse);
  ExpectGroundUVs();

  terrian->MoveTo(kShoreX + 7.0f, 1055.0f);
  Frames(1);
  ASSERT_TRUE(ground->reuse);
  int made = 0;
  // Positive entries mark vertices made by this build; carried ones have none, so a smaller count
  // proves that reuse took place.
  for (int32_t e : ground->vertexIndexMap) made += e > 0;
  ASSERT_LT(made, ground->vertexCount) << "some vertices are carried over";
  ExpectGroundUVs();
}

}  // namespace
