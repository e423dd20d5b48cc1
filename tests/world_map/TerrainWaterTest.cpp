/*
 * Checks the water surface: its colour blend from sea over shore to land, and the flat mesh built
 * for the visible window. Colours are recomputed from each vertex's scene position and compared,
 * then the window is moved to see the mesh refreshed at the same size.
 */
#include "world_map/TerrainWater.h"

#include <gtest/gtest.h>

#include "IslandFixture.h"

namespace {

using islandtest::IslandTest;

class TerrainWaterTest : public IslandTest {};

TEST(TerrainWaterColorTest, TheShoreBlendMixesSeaShoreAndLand) {
  EXPECT_EQ(TerrainWater::BlendColor(-1.0f), TerrainWater::kSeaColor);
  EXPECT_EQ(TerrainWater::BlendColor(0.0f), TerrainWater::kShoreColor);
  EXPECT_EQ(TerrainWater::BlendColor(1.0f), TerrainWater::kLandColor);
  // Halfway between sea and shore, each channel is the mean of the two: blue is (35 + 104) / 2 =
  // 69.5 out of 255.
  const engine::Color half = TerrainWater::BlendColor(-0.5f);
  EXPECT_NEAR(half.g, 104.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(half.b, (35.0f + 104.0f) / 2.0f / 255.0f, 1e-6f);
}

TEST_F(TerrainWaterTest, OneFlatVertexPerWindowTileCornerColouredAndBrightened) {
  Initiate();
  // Set before the build, because the rate is multiplied into the vertex colours as they are made.
  water->BrightRate = 0.5f;
  BuildAt(958.0f, 1052.0f);
  const auto& mesh = *water->mesh;
  ASSERT_EQ(mesh.vertexCount(), 12 * 12);  // (rows + 1) × (cols + 1) with rows = cols = 11
  EXPECT_EQ(mesh.GetIndices(0).size(), 11u * 11u * 6u);
  EXPECT_TRUE(water->normalsSet);
  for (const auto& n : mesh.normals()) EXPECT_EQ(n, engine::Vector3(0.0f, 1.0f, 0.0f));
  bool sawLand = false;
  for (size_t i = 0; i < water->vertices.size(); ++i) {
    const engine::Vector3 p = water->vertices[i] + water->terrainPos;
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    const float b = terrian->GetShoreBlend(p.x, p.z);
    sawLand |= b == 1.0f;
    const engine::Color expected = TerrainWater::BlendColor(b) * 0.5f;
    EXPECT_NEAR(water->colors[i].g, expected.g, 1e-6f);
    EXPECT_NEAR(water->colors[i].r, expected.r, 1e-6f);
  }
  // Makes sure that the window reached full land; otherwise the loop could pass without testing
  // that end of the blend.
  EXPECT_TRUE(sawLand);
  // The vertices start at the window origin's tile: column 947 / 2 cells per tile.
  EXPECT_FLOAT_EQ(water->vertices.front().x + water->terrainPos.x, (terrian->originCol / 2) * 2.0f);

  // A second build keeps the triangles and normals and refreshes positions and colours.
  terrian->MoveTo(990.0f, 1000.0f);
  Frames(1);
  EXPECT_EQ(water->mesh->vertexCount(), 144);
  EXPECT_EQ(water->mesh->normals().size(), 144u);
  // The first vertex now lies on land, so a colour left over from the old window would be noticed.
  EXPECT_EQ(water->colors.front(), TerrainWater::kLandColor * 0.5f);
}

}  // namespace
