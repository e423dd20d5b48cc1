/*
 * Drives two full-screen camera effects and reads the results from their shared test material and
 * the render recorder. The scanner turns a range into a ring speed, grows the ring by speed times
 * frame time and writes the radius to the material. The fog effect is checked for drawing only
 * while it is enabled.
 */
#include "world_map/TerrainScreen_Scanner.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/Shader.h"
#include "support/EngineTest.h"
#include "world_map/TerrainScreen_Fog.h"

namespace {

class TerrainScreenTest : public vtest::EngineTest {
 protected:
  // The material is kept in mat_ as well, since EffectQuads recognises the effect's draws by it.
  // Call it once per test, or the count follows the newer effect.
  template <class T>
  T* Make() {
    auto* object = engine::GameObject::Create("Cam");
    object->AddComponent<engine::Camera>();
    T* effect = object->AddComponent<T>();
    mat_ = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
    effect->mat = mat_;
    return effect;
  }

  size_t EffectQuads() const {
    size_t n = 0;
    for (const auto& d : engine::RenderRecorder::Instance().draws())
      n += d.kind == engine::DrawKind::Quads && d.material == mat_;
    return n;
  }

  std::shared_ptr<engine::Material> mat_;
};

TEST_F(TerrainScreenTest, ScanSpeedFollowsTheRangeWithinItsClamp) {
  auto* scanner = Make<TerrainScreen_Scanner>();
  EXPECT_FLOAT_EQ(scanner->ringSpeed(), 1.0f);
  struct Case {
    float range, speed;
  };
  // The speeds fit range / 1.5 held between 1 and 2.8: 0.9 gives 0.6, raised to 1; 3 gives 2; 4.2
  // gives 2.8; 6 gives 4, cut to 2.8.
  for (const Case& c : {Case{0.9f, 1.0f}, Case{3.0f, 2.0f}, Case{4.2f, 2.8f}, Case{6.0f, 2.8f}}) {
    scanner->SetScanData(c.range, 12.5f, -4.0f);
    EXPECT_FLOAT_EQ(scanner->scanRange, c.range);
    EXPECT_FLOAT_EQ(scanner->ringSpeed(), c.speed) << c.range;
  }
  EXPECT_FLOAT_EQ(mat_->GetFloat("_ScanX"), 12.5f);
  EXPECT_FLOAT_EQ(mat_->GetFloat("_ScanZ"), -4.0f);
}

TEST_F(TerrainScreenTest, RingGrowsAndRestartsOnceItPassesTheRangeByMoreThanATenth) {
  auto* scanner = Make<TerrainScreen_Scanner>();
  scanner->SetScanData(0.9f, 0, 0);  // speed 1
  scanner->SetColor(engine::Color(1, 0, 0, 1));
  scanner->Show();
  EXPECT_TRUE(scanner->enabled());
  EXPECT_EQ(mat_->GetColor("_LeadColor"), engine::Color(0, 1, 0, 1));  // Show resets the colour
  EXPECT_FLOAT_EQ(mat_->GetFloat("_ScanRange"), 0.0f);
  // Quarter-second frames: 0.25, 0.5, 0.75, 1.0 (not yet past 0.9 + 0.1), then 1.25 restarts.
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.25f};
  // The restart sets the radius to 0 and drops the overshoot, so the next frame shows 0.25 again.
  for (float radius : expected) {
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(mat_->GetFloat("_ScanRange"), radius);
  }
  EXPECT_EQ(EffectQuads(), 1u);
  // SetScanData does not restart the ring.
  scanner->SetScanData(6.0f, 1, 1);
  EXPECT_FLOAT_EQ(scanner->ringRadius(), 0.25f);
  scanner->Hide();
  Frames(2, 0.25f);
  // Hiding freezes the radius as well as the drawing; half a second passes without growth.
  EXPECT_FLOAT_EQ(scanner->ringRadius(), 0.25f);
  EXPECT_EQ(EffectQuads(), 0u);
}

TEST_F(TerrainScreenTest, FogHandsOutItsMaterialAndRunsOnlyWhileEnabled) {
  auto* fog = Make<TerrainScreen_Fog>();
  EXPECT_EQ(fog->GetMaterial(), mat_);
  Frames(1);
  EXPECT_EQ(EffectQuads(), 1u);
  fog->Enabled(false);
  Frames(1);
  EXPECT_EQ(EffectQuads(), 0u);
  fog->Enabled(true);
  Frames(1);
  EXPECT_EQ(EffectQuads(), 1u);
}

}  // namespace
