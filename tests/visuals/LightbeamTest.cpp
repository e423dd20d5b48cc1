/*
 * Checks the mesh a light beam builds: an outer and an inner side, each a grid of columns round
 * the beam and rows down it, with alpha falling towards the bottom. Make() sets up a beam 4 long
 * that widens from 0.5 to 2, and the tests read the result from the mesh filter beside it.
 * GenerateBeam() may be called directly or left to the first frame.
 */
#include "visuals/Lightbeam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/log/LogCapture.h"
#include "engine/render/MeshFilter.h"
#include "support/EngineTest.h"

namespace {

class LightbeamTest : public vtest::EngineTest {
 protected:
  // filter_ follows the beam made last, so a test with several beams has to check each one before
  // making the next.
  Lightbeam* Make(int s, int h) {
    auto* object = engine::GameObject::Create("Beam");
    filter_ = object->AddComponent<engine::MeshFilter>();
    auto* beam = object->AddComponent<Lightbeam>();
    beam->Settings = std::make_shared<LightbeamSettings>();
    beam->SetRadiusTop(0.5f);
    beam->SetRadiusBottom(2.0f);
    beam->SetLength(4.0f);
    beam->SetSubdivisions(s);
    beam->SetSubdivisionsHeight(h);
    return beam;
  }
  engine::MeshFilter* filter_ = nullptr;
};

TEST_F(LightbeamTest, TwoSidesOfSquareRingsFadingDownTheBeam) {
  for (auto [s, h] : {std::pair{4, 1}, std::pair{8, 3}}) {
    SCOPED_TRACE(s * 10 + h);
    Lightbeam* beam = Make(s, h);
    const auto side = beam->BuildBeamSide(0);
    // A ring of s sides has s + 1 columns, one more than its sides: s = 4 and h = 1 give 5 x 2 =
    // 10 vertices. Each of the s x h quads takes two triangles, hence 6 indices.
    EXPECT_EQ(side->vertexCount(), (s + 1) * (h + 1));
    EXPECT_EQ(side->triangles().size(), size_t(6 * s * h));
    beam->GenerateBeam();
    const auto mesh = filter_->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 2 * (s + 1) * (h + 1));
    EXPECT_EQ(mesh->triangles().size(), size_t(12 * s * h));
    ASSERT_EQ(mesh->colors().size(), size_t(mesh->vertexCount()));
    ASSERT_EQ(mesh->tangents().size(), size_t(mesh->vertexCount()));
    for (int v = 0; v < mesh->vertexCount(); ++v) {
      // Vertices are stored column by column, so the remainder is the row, counted from the top.
      const int k = v % (h + 1);
      // Alpha runs from 0.9 in the top row to -0.1 in the bottom one and is not clamped at 0.
      EXPECT_NEAR(mesh->colors()[v].a, 0.9f - float(k) / float(h), 1e-5f);
      EXPECT_NEAR(mesh->vertices()[v].y, -4.0f * float(k) / float(h), 1e-5f);
      EXPECT_NEAR(mesh->normals()[v].magnitude(), 1.0f, 1e-4f);
      EXPECT_NEAR(std::fabs(mesh->tangents()[v].w), 1.0f, 0.0f);
    }
    // Outer and inner sides face away from each other.
    const size_t half = size_t(mesh->vertexCount() / 2);
    // Adding half the vertex count to an index gives the matching vertex of the other side.
    EXPECT_NEAR(engine::Vector3::Dot(mesh->normals()[1], mesh->normals()[half + 1]), -1.0f, 1e-4f);
    // Outer u runs 1 - 4i/S, inner 4.8i/S.
    EXPECT_NEAR(mesh->uv()[size_t(h + 1)].x, 1.0f - 4.0f / float(s), 1e-5f);
    // Index h + 1 is the top of the second column, so i = 1: for S = 4 the outer u is 0 and the
    // inner u is 1.2.
    EXPECT_NEAR(mesh->uv()[half + size_t(h + 1)].x, 4.8f / float(s), 1e-5f);
    // Starts the next round with an empty engine; beam and filter_ must not be used after this.
    engine::Engine::Instance().Reset();
  }
}

TEST_F(LightbeamTest, RingCornersLieAtTheRadius) {
  Lightbeam* beam = Make(4, 2);
  constexpr float pi = std::numbers::pi_v<float>;
  for (float theta : {pi / 4, 3 * pi / 4, 5 * pi / 4, 7 * pi / 4}) {
    // Row 1 of 2 on a beam 4 long lies at -4 x 1/2 = -2.
    const engine::Vector3 p = beam->GetRingPoint(1, theta, 2.0f);
    EXPECT_NEAR(std::hypot(p.x, p.z), 2.0f, 1e-4f) << theta;
    EXPECT_NEAR(p.y, -2.0f, 1e-5f);
  }
  // Edge midpoints lie on the square's sides at r x sqrt(1/2).
  const engine::Vector3 east = beam->GetRingPoint(0, 0.0f, 2.0f);
  // The radius is measured to the corners, so a side is nearer the axis: 2 x 0.7071 is about
  // 1.414.
  EXPECT_NEAR(east.x, 2.0f * std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(east.z, 0.0f, 1e-5f);
  const engine::Vector3 north = beam->GetRingPoint(0, pi / 2, 2.0f);
  EXPECT_NEAR(north.x, 0.0f, 1e-4f);
  EXPECT_NEAR(north.z, 2.0f * std::sqrt(0.5f), 1e-5f);
}

TEST_F(LightbeamTest, ABeamInTheSceneIsBuiltBeforeItsFirstFrame) {
  Make(4, 1);
  EXPECT_EQ(filter_->sharedMesh(), nullptr);
  Frames(1);
  ASSERT_NE(filter_->sharedMesh(), nullptr);
  // Two sides of 5 x 2 vertices make 20, and two sides of 4 quads make 16 triangles.
  EXPECT_EQ(filter_->sharedMesh()->vertexCount(), 20);
  EXPECT_EQ(filter_->sharedMesh()->triangles().size(), size_t(3 * 16));
}

TEST_F(LightbeamTest, NoSubdivisionsLeavesTheMeshAlone) {
  engine::LogCapture log;
  // With no rows there is no step down the beam to divide by, so the build gives up with one
  // warning and sets no mesh.
  Lightbeam* beam = Make(4, 0);
  beam->GenerateBeam();
  EXPECT_EQ(filter_->sharedMesh(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
}

}  // namespace
