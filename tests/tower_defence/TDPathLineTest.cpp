/*
 * Checks how path points become line renderer positions and how the tower range effect grows from
 * frame to frame. SetPathPoints scales thousandths to units, leaves the first point out of the
 * drawn line, and rounds the inner points with the help of BuildCorners. The results are read back
 * from the renderer or the material, not only from the component's own fields.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "support/EngineTest.h"
#include "tower_defence/TDPathLine.h"
#include "tower_defence/TDScreenEffect_TowerRange.h"

using engine::Vector3;

namespace {

std::vector<TDPathPoint> Points(std::initializer_list<std::pair<int, int>> xz) {
  std::vector<TDPathPoint> out;
  for (auto [x, z] : xz) out.push_back(TDPathPoint{x, z});
  return out;
}

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

class TDPathLineTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* go = engine::GameObject::Create("path");
    renderer = go->AddComponent<engine::LineRenderer>();
    renderer->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shader::ErrorShader()));
    // A count of 1 marks a renderer that has not been drawn to; the short path test expects it to
    // survive.
    renderer->SetPositionCount(1);
    line = go->AddComponent<TDPathLine>();
    line->lineRender = renderer;
  }
  engine::LineRenderer* renderer = nullptr;
  TDPathLine* line = nullptr;
};

TEST_F(TDPathLineTest, OneCornerIsRoundedOverOneUnitEachWay) {
  line->SetPathPoints(Points({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}));
  ExpectNear(line->startPoint1, Vector3(0, 0, 0));
  ExpectNear(line->startPoint2, Vector3(10, 0, 0));
  // Four points went in, but the line starts at the second, so three are left and only the middle
  // one is a corner.
  ASSERT_EQ(line->points.size(), 3u);
  const auto corners = TDPathLine::BuildCorners(line->points);
  ASSERT_EQ(corners.size(), 1u);
  // The corner is (10, 0, 10): left lies one unit back towards the previous point, right one unit
  // on towards the next.
  ExpectNear(corners[0].left, Vector3(10, 0, 9));
  ExpectNear(corners[0].right, Vector3(9, 0, 10));
  ASSERT_TRUE(corners[0].leftFar && corners[0].rightFar);
  const auto& positions = renderer->GetPositions();
  // Three stretches of nine steps share their end points: 0 to 9 leads to the corner, 9 to 18
  // rounds it, and 18 to 27 runs to the end.
  ASSERT_EQ(positions.size(), 28u);
  ExpectNear(positions.front(), Vector3(10, 0, 0));
  ExpectNear(positions.back(), Vector3(0, 0, 10));
  // The rounding starts one unit before the corner.
  ExpectNear(positions[9], Vector3(10, 0, 9));
  ExpectNear(positions[18], Vector3(9, 0, 10));
}

TEST_F(TDPathLineTest, ShortPathsAndNearNeighbours) {
  line->SetPathPoints(Points({{0, 0}, {5000, 0}}));
  EXPECT_EQ(renderer->positionCount(), 1) << "one drawn point leaves the template's line";
  // The list is emptied by hand so that each path is built from its own points alone.
  line->points.clear();
  line->SetPathPoints(Points({{0, 0}, {5000, 0}, {9000, 0}}));
  ASSERT_EQ(renderer->positionCount(), 2);
  ExpectNear(renderer->GetPosition(1), Vector3(9, 0, 0));
  // Five points: three corners, 18k + 10 positions.
  line->points.clear();
  // Without the first point this leaves (0, 0), (5, 0), (5, 0.5), (9, 0.5) and (9, 5) in units, so
  // two corners are closer together than the rounding distance of one.
  line->SetPathPoints(Points({{0, 0}, {0, 0}, {5000, 0}, {5000, 500}, {9000, 500}, {9000, 5000}}));
  EXPECT_EQ(renderer->positionCount(), 18 * 3 + 10);
  const auto corners = TDPathLine::BuildCorners(line->points);
  // A neighbour 0.5 away is the start of the rounding itself.
  ExpectNear(corners[1].left, Vector3(5, 0, 0));
  ExpectNear(corners[0].right, Vector3(5, 0, 0.5f));
}

TEST_F(TDPathLineTest, ColorRateDoublesAndClampsOnTheOwnMaterial) {
  auto shared = renderer->sharedMaterial();
  line->SetColorRate(0.25f);
  EXPECT_FLOAT_EQ(line->color.a, 0.5f);
  EXPECT_FLOAT_EQ(renderer->sharedMaterial()->GetColor("_Color").a, 0.5f);
  EXPECT_NE(renderer->sharedMaterial(), shared) << "an instance of its own";
  EXPECT_FLOAT_EQ(line->color.r, 0.8f);
  line->SetColorRate(0.7f);
  // Doubling 0.7 gives 1.4, which is clamped to 1.
  EXPECT_FLOAT_EQ(line->color.a, 1.0f);
}

class TowerRangeTest : public vtest::EngineTest {};

TEST_F(TowerRangeTest, GrowsAtItsSpeedAndRestartsOnShow) {
  auto* go = engine::GameObject::Create("camera");
  auto* effect = go->AddComponent<TDScreenEffect_TowerRange>();
  effect->mat = std::make_shared<engine::Material>(engine::Shader::ErrorShader());
  effect->Show(12, Vector3(1, 2, 3));
  EXPECT_EQ(effect->mat->GetVector("_CenterPos"), engine::Vector4(1, 2, 3, 0));
  Frames(3, 0.5f);
  // The range grows by 8 units a second: three frames of 0.5 s reach 12, and the two frames after
  // them do not go beyond it.
  EXPECT_FLOAT_EQ(effect->currentRange, 12);
  Frames(2, 0.5f);
  EXPECT_FLOAT_EQ(effect->mat->GetFloat("_ScanRange"), 12);
  effect->Show(12, Vector3());
  // Show writes the zero to the material at once, before any frame has run.
  EXPECT_FLOAT_EQ(effect->mat->GetFloat("_ScanRange"), 0);
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(effect->currentRange, 2);
  effect->Hide();
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(effect->currentRange, 2) << "hidden: no growth";
  EXPECT_FALSE(effect->enabled());
}

}  // namespace
