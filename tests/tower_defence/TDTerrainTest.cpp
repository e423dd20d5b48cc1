/*
 * Covers the grid maths, the ground and grid meshes, the fading of the grid and the spans of
 * visible cells. The fixture hangs a ground and a grid object under a terrain root, assigns their
 * components and then calls Initiate for a map of 10 by 6. Fades advance only as Frames passes
 * time, going from FadeIn through Showing and FadeOut to Hiding. The map size in TDTerrainUtils is
 * static and outlives a test, so the test that sets it also puts it back to zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "support/EngineTest.h"
#include "tower_defence/TDGridMesh.h"
#include "tower_defence/TDGroundMesh.h"
#include "tower_defence/TDTerrain.h"
#include "tower_defence/TDTerrainUtils.h"

using engine::GameObject;

namespace {

TEST(TDTerrainUtilsTest, ConversionsAndRanges) {
  // The index is the whole x plus 1000 times the whole z: 3 + 2 * 1000 = 2003.
  EXPECT_EQ(TDTerrainUtils::XZToIndex(3.9f, 2.2f), 2003);
  EXPECT_EQ(TDTerrainUtils::XZToIndex(-1.5f, 0), -1) << "truncation toward zero";
  TDTerrainUtils::MapWidth = 10;
  TDTerrainUtils::MapHeight = 6;
  // With a width of 10, x passes at 9.5 and fails at 9.6, so the upper limit keeps about half a
  // cell from the edge.
  EXPECT_TRUE(TDTerrainUtils::IsGridInAllRange(9.5f, 0, 0));
  EXPECT_FALSE(TDTerrainUtils::IsGridInAllRange(9.6f, 0, 0));
  EXPECT_FALSE(TDTerrainUtils::IsGridInAllRange(0.5f, 0.5f, 1));
  TDTerrainUtils::MapWidth = TDTerrainUtils::MapHeight = 0;
  EXPECT_EQ(TDTerrainUtils::GetSlopeRotation(3), -270);
  EXPECT_EQ(TDTerrainUtils::GetSlopeHighAutoData(2), 12u);
  auto& first = TDTerrainUtils::GetSlopeIndexByDir(1);
  // This has to be checked before the next call, which overwrites the array that first refers to.
  // The entries count up from the direction and wrap after 3.
  EXPECT_EQ(first, (std::array<uint32_t, 4>{1, 2, 3, 0}));
  auto& second = TDTerrainUtils::GetSlopeIndexByDir(3);
  EXPECT_EQ(&first, &second) << "one shared array";
  EXPECT_EQ(second, (std::array<uint32_t, 4>{3, 0, 1, 2}));
  for (int i = 0; i < 200; ++i) {
    const int v = TDTerrainUtils::Random(2, 5);
    // The upper bound is exclusive: 5 must not turn up in the 200 draws.
    EXPECT_TRUE(v >= 2 && v < 5) << v;
  }
}

class TDTerrainTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* root = GameObject::Create("terrain");
    terrain = root->AddComponent<TDTerrain>();
    GameObject* ground = GameObject::Create("ground");
    ground->transform()->SetParent(root->transform());
    ground->AddComponent<engine::MeshFilter>();
    ground->AddComponent<engine::MeshRenderer>();
    terrain->groundMesh = ground->AddComponent<TDGroundMesh>();
    GameObject* grid = GameObject::Create("grid");
    grid->transform()->SetParent(root->transform());
    grid->AddComponent<engine::MeshFilter>();
    auto* renderer = grid->AddComponent<engine::MeshRenderer>();
    // The test keeps this pointer because the grid writes its fade to this very material, which is
    // where alpha() reads it.
    gridMaterial = std::make_shared<engine::Material>(engine::Shader::ErrorShader());
    renderer->SetSharedMaterial(gridMaterial);
    terrain->gridMesh = grid->AddComponent<TDGridMesh>();
    // Initiate comes last, as it builds the ground mesh and hides the grid object through the two
    // fields assigned above.
    terrain->Initiate(10, 6);
  }

  TDGridMesh* grid() { return terrain->gridMesh.get(); }
  float alpha() const { return gridMaterial->GetColor("_Color").a; }

  TDTerrain* terrain = nullptr;
  std::shared_ptr<engine::Material> gridMaterial;
};

TEST_F(TDTerrainTest, GroundHasTheMarginAndSharesEveryVertex) {
  const TDGroundMesh* ground = terrain->groundMesh.get();
  const auto& mesh = ground->mesh();
  ASSERT_NE(mesh, nullptr);
  // A margin of 15 cells on each side gives 10 + 30 = 40 by 6 + 30 = 36 quads, and one more vertex
  // than quads each way.
  EXPECT_EQ(mesh->vertexCount(), 41 * 37);
  EXPECT_EQ(mesh->GetIndices(0).size(), 40u * 36u * 6u);
  EXPECT_EQ(mesh->colors().size(), static_cast<size_t>(41 * 37));
  const engine::Bounds b = mesh->bounds();
  EXPECT_FLOAT_EQ(b.min().x, -15);
  EXPECT_FLOAT_EQ(b.min().z, -15);
  EXPECT_FLOAT_EQ(b.max().x, 25);
  EXPECT_FLOAT_EQ(b.max().z, 21);
  // The first quad (-15,-15): q0, q2, q1, q1, q2, q3 with q0 = 0, q2 = (-15,-14) = 1, q1 = (-14,-15).
  const auto& idx = mesh->GetIndices(0);
  // Positions are compared instead of raw indices, so the check does not depend on the order in
  // which vertices are stored.
  EXPECT_EQ(mesh->vertices()[idx[0]], engine::Vector3(-15, 0, -15));
  EXPECT_EQ(mesh->vertices()[idx[1]], engine::Vector3(-15, 0, -14));
  EXPECT_EQ(mesh->vertices()[idx[2]], engine::Vector3(-14, 0, -15));
  EXPECT_EQ(mesh->vertices()[idx[5]], engine::Vector3(-14, 0, -14));
  EXPECT_NE(ground->gameObject()->GetComponent<engine::BoxCollider>(), nullptr);
  terrain->Initiate(10, 6);
  EXPECT_EQ(ground->gameObject()->GetComponents<engine::BoxCollider>().size(), 1u) << "a reload refits the one box";
}

TEST_F(TDTerrainTest, GridIsBuiltWhenSwitchedOnAndFades) {
  EXPECT_FALSE(grid()->gameObject()->activeSelf()) << "hidden after Initiate";
  terrain->ActiveGrids();
  // 10 by 6 cells need 11 * 7 = 77 shared vertices. The texture coordinates count cells, so the
  // last vertex has (10, 6).
  EXPECT_EQ(grid()->mesh()->vertexCount(), 77);
  EXPECT_EQ(grid()->mesh()->GetIndices(0).size(), 60u * 6u);
  EXPECT_EQ(grid()->mesh()->uv()[76], engine::Vector2(10, 6));
  EXPECT_TRUE(grid()->gameObject()->activeSelf());
  EXPECT_NEAR(alpha(), 0.06f, 1e-6) << "SetAlpha(0) is floored at 0.1";
  Frames(1, 0.15f);
  // Alpha is the faded share times 0.6. Half of the 0.3 s fade has passed, so 0.5 * 0.6 = 0.3,
  // just as the floor of 0.1 gave 0.06 above.
  EXPECT_NEAR(alpha(), 0.3f, 1e-5);
  Frames(1, 0.2f);
  EXPECT_EQ(grid()->status, TDGridMesh::Status::Showing);
  EXPECT_NEAR(alpha(), 0.6f, 1e-6);
  Frames(10, 1.0f);
  EXPECT_EQ(grid()->status, TDGridMesh::Status::Showing) << "no time limit";
  terrain->DeactiveGrids();
  Frames(1, 0.1f);
  EXPECT_EQ(grid()->status, TDGridMesh::Status::FadeOut);
  // Together with the frame before, 0.35 s have passed, more than the 0.3 s fade, so the object is
  // switched off.
  Frames(1, 0.25f);
  EXPECT_EQ(grid()->status, TDGridMesh::Status::Hiding);
  EXPECT_FALSE(grid()->gameObject()->activeSelf());
}

TEST_F(TDTerrainTest, DeactivatingDuringAFadeInFadesOutFromTheFullTime) {
  terrain->ActiveGrids();
  Frames(1, 0.1f);
  terrain->DeactiveGrids();
  EXPECT_EQ(grid()->status, TDGridMesh::Status::FadeOut);
  // Only 0.1 s of the fade-in has run, yet the fade-out starts with the whole 0.3 s and not with
  // the share already reached.
  EXPECT_FLOAT_EQ(grid()->fadeTimer, 0.3f);
}

TEST_F(TDTerrainTest, MoveToFlashesOnlyAtTheEdgeWhileTheGridIsOff) {
  struct Case {
    float x, z;
    bool flashes;
  };
  // On a 10 by 6 map, x = 0, x = 9 and z = 5 are edge cells, while (5, 3) lies inside.
  for (const Case c : {Case{0, 3, true}, Case{9, 3, true}, Case{5, 3, false}, Case{5, 5, true}}) {
    // A fresh terrain for each case keeps one flash from reaching the next; terrain and
    // gridMaterial then refer to the new objects.
    SetUp();
    EXPECT_TRUE(terrain->MoveTo(c.x, c.z));
    EXPECT_EQ(grid()->status == TDGridMesh::Status::FadeIn, c.flashes) << c.x << "," << c.z;
    // The grid mesh is filled only when it is first needed, so without a flash it exists but has
    // no vertices.
    EXPECT_EQ(grid()->mesh()->vertexCount() > 0, c.flashes);
  }
  terrain->ActiveGrids();
  Frames(1, 0.5f);
  terrain->MoveTo(0, 3);
  // A showTime of -1 means no time limit; a flash would have replaced it with a countdown and
  // later hidden the grid.
  EXPECT_FLOAT_EQ(grid()->showTime, -1) << "the grid switched on is not flashed";
}

TEST_F(TDTerrainTest, FlashWhileShowingRestartsTheCountdownThenHides) {
  terrain->MoveTo(0, 3);
  Frames(1, 0.35f);
  ASSERT_EQ(grid()->status, TDGridMesh::Status::Showing);
  Frames(1, 0.15f);
  // Called while the grid is showing, FadeIn does not fade again but sets the countdown to 0.2 s.
  // After 0.15 s the grid still shows, and the next 0.1 s uses up the rest.
  grid()->FadeIn(0.2f);
  EXPECT_EQ(grid()->status, TDGridMesh::Status::Showing);
  Frames(1, 0.15f);
  EXPECT_EQ(grid()->status, TDGridMesh::Status::Showing) << "renewed to 0.2 s";
  Frames(1, 0.1f);
  EXPECT_EQ(grid()->status, TDGridMesh::Status::FadeOut);
  Frames(1, 0.31f);
  EXPECT_EQ(grid()->status, TDGridMesh::Status::Hiding);
}

TEST_F(TDTerrainTest, VisibleSpansMergeIntoTheRowAboveAndAnswerRects) {
  EXPECT_FALSE(terrain->IsRectVisible(0, 0, 1, 1)) << "spans stay empty until computed";
  // Row 5 gets columns 3 to 8 by hand, so no camera is needed here.
  terrain->visibleSpans[5] = {3, 8};
  EXPECT_TRUE(terrain->IsGridVisible(3, 5));
  EXPECT_TRUE(terrain->IsGridVisible(8, 5));
  EXPECT_FALSE(terrain->IsGridVisible(9, 5));
  EXPECT_FALSE(terrain->IsTileVisible(2.5f, 5.0f)) << "halves go to the even column, 2";
  // 3.5 goes to column 4, which is inside the span.
  EXPECT_TRUE(terrain->IsTileVisible(3.5f, 5.0f));
  // Rects are widened by two cells.
  EXPECT_FALSE(terrain->IsRectVisible(0, 4, 1, 1));
  // Widened, a one-cell rect at column 0 covers columns 0 to 2 and misses the span, while one at
  // column 1 reaches column 3. The row below starts at 6 and misses row 5, because the widening
  // does not go backwards.
  EXPECT_TRUE(terrain->IsRectVisible(1, 4, 1, 1));
  EXPECT_FALSE(terrain->IsRectVisible(1, 6, 1, 1));
}

TEST_F(TDTerrainTest, VisibleRowsComeFromTheCameraAndReachOneRowAbove) {
  GameObject* eye = GameObject::Create("camera");
  eye->transform()->SetPosition(engine::Vector3(5, 20, 5));
  eye->transform()->SetEulerAngles(engine::Vector3(90, 0, 0));
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  // The size is half the height of the view, and with an aspect of 1 also half its width, hence 5
  // - 2.4 and 5 + 2.4.
  camera->SetOrthographicSize(2.4f);
  camera->SetAspect(1);
  terrain->myCamera = camera;
  // Seen: x and z from 2.6 to 7.4, widened by the margin to 2.12 .. 7.88, so cells 3..7 of rows 3..7.
  terrain->UpdateVisibleRows();
  for (int r = 0; r < terrain->windowRows; ++r) {
    // Columns 3 to 7 widened by two on each side give 1 to 9. Row 2 has no seen cells of its own
    // and takes its span from row 3; rows out of view hold zeros.
    const std::array<int, 2> want = r >= 2 && r <= 7 ? std::array<int, 2>{1, 9} : std::array<int, 2>{0, 0};
    EXPECT_EQ(terrain->visibleSpans[static_cast<size_t>(r)], want) << "row " << r;
  }
  // Here the end column 9 counts as visible, unlike in the rect checks below.
  EXPECT_TRUE(terrain->IsGridVisible(9, 2));
  EXPECT_FALSE(terrain->IsGridVisible(5, 8));
  // A rect is widened by two cells to the right and down; a span's last column counts as open.
  EXPECT_TRUE(terrain->IsRectVisible(8, 7, 1, 1));
  EXPECT_FALSE(terrain->IsRectVisible(9, 7, 1, 1));
  EXPECT_FALSE(terrain->IsRectVisible(2, 8, 1, 1));
}

}  // namespace
