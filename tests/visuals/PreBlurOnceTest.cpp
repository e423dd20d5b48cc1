#include "visuals/PreBlurOnce.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/Screen.h"
#include "resources/BundleManager.h"
#include "support/EngineTest.h"

namespace {

class PreBlurOnceTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    BundleManager::Instance().ResetForTests();
    engine::Screen::SetResolution(1280, 720);
    PreBlurOnce::ResetWaterMask();
    world_ = MakeCamera("World", 0);
    ownTarget_ = MakeCamera("Minimap", 1);
    ownTexture_ = std::make_shared<engine::RenderTexture>(64, 64);
    ownTarget_->SetTargetTexture(ownTexture_);
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::Screen::SetResolution(1280, 720);
    engine::RenderTexture::ReleaseFreeTemporaries();
  }

  static engine::Camera* MakeCamera(const char* name, float depth) {
    auto* camera = engine::GameObject::Create(name)->AddComponent<engine::Camera>();
    camera->SetDepth(depth);
    return camera;
  }
  static PreBlurOnce* MakeOverlay(float depth) {
    return MakeCamera("Overlay", depth)->gameObject()->AddComponent<PreBlurOnce>();
  }

  // Blits with the blur material in this frame: their passes, in order.
  static std::vector<int> BlurPasses(const PreBlurOnce* blur) {
    std::vector<int> passes;
    for (const auto& d : engine::RenderRecorder::Instance().draws())
      if (d.kind == engine::DrawKind::Blit && d.material != nullptr && d.material == blur->blurMaterial())
        passes.push_back(d.pass);
    return passes;
  }
  // The camera's first render in this frame, or null.
  static const engine::RecordedCamera* Rendered(const engine::Camera* camera) {
    return engine::RenderRecorder::Instance().Find(camera);
  }
  // Its render into that texture in this frame, or null.
  static const engine::RecordedCamera* RenderedInto(const engine::Camera* camera,
                                                    const std::shared_ptr<engine::RenderTexture>& target) {
    for (const auto& r : engine::RenderRecorder::Instance().frame())
      if (r.camera.get() == camera && r.target == target) return &r;
    return nullptr;
  }

  engine::Camera* world_ = nullptr;
  engine::Camera* ownTarget_ = nullptr;
  std::shared_ptr<engine::RenderTexture> ownTexture_;
};

TEST_F(PreBlurOnceTest, CapturesTheLowerCamerasOnceWithoutWaterAndThenDrawsTheFrozenResult) {
  const uint32_t mask = 0xFFFFFFFFu;
  PreBlurOnce* blur = MakeOverlay(5);
  Frames(1);
  EXPECT_EQ(PreBlurOnce::waterMask(), 1 << 4);
  ASSERT_EQ(blur->lowerCameras().size(), 2u);
  EXPECT_EQ(blur->lowerCameras()[0].get(), world_);
  EXPECT_FALSE(world_->enabled());
  EXPECT_FALSE(ownTarget_->enabled());
  EXPECT_TRUE(blur->captured());
  EXPECT_FLOAT_EQ(blur->blurSize, 3.0f);

  // The world camera drew into the half-size capture without the water layer; its settings came back.
  const auto scene = blur->sceneTexture();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->width(), 640);
  EXPECT_EQ(scene->height(), 360);
  EXPECT_EQ(scene->depth(), 16);
  // (Before the overlay, in this first frame, it drew to the screen as usual.)
  const auto* worldRender = RenderedInto(world_, scene);
  ASSERT_NE(worldRender, nullptr);
  EXPECT_EQ(worldRender->cullingMask, mask & ~(1u << 4));
  EXPECT_EQ(world_->cullingMask(), mask);
  EXPECT_EQ(world_->targetTexture(), nullptr);
  // A camera with a texture of its own is not captured and keeps its texture.
  EXPECT_EQ(RenderedInto(ownTarget_, scene), nullptr);
  EXPECT_EQ(ownTarget_->targetTexture(), ownTexture_);

  // Three copies through pass 1, two through pass 2, then the result onto the screen through pass 0.
  EXPECT_EQ(BlurPasses(blur), (std::vector<int>{1, 2, 1, 2, 1, 0}));
  ASSERT_NE(blur->blurMaterial(), nullptr);
  EXPECT_FLOAT_EQ(blur->blurMaterial()->GetFloat("_Light"), 0.6f);
  EXPECT_FLOAT_EQ(blur->blurMaterial()->GetFloat("_Parameter"), 1.0f + 0.8f + 0.5f * 3.0f);
  EXPECT_EQ(blur->resultTexture()->width(), 640);

  Frames(1);  // frozen: only the copy of the result
  EXPECT_EQ(BlurPasses(blur), (std::vector<int>{0}));
  EXPECT_EQ(Rendered(world_), nullptr);

  engine::Object::Destroy(blur->gameObject());
  Frames(1);
  EXPECT_TRUE(world_->enabled());
  EXPECT_TRUE(ownTarget_->enabled());
  Frames(1);
  EXPECT_NE(Rendered(world_), nullptr);
}

TEST_F(PreBlurOnceTest, BlurSizeFollowsTheScreenWidth) {
  struct Case {
    int width;
    float blurSize;
  };
  for (const Case& c : {Case{1280, 3.0f}, Case{640, 1.9f}, Case{2560, 6.0f}, Case{3000, 6.0f}}) {
    engine::Engine::Instance().Reset();
    engine::Screen::SetResolution(c.width, 720);
    MakeCamera("World", 0);
    PreBlurOnce* blur = MakeOverlay(5);
    blur->downsample = 2;
    Frames(1);
    EXPECT_FLOAT_EQ(blur->blurSize, c.blurSize) << c.width;
    EXPECT_EQ(blur->sceneTexture()->width(), c.width >> 2);
  }
}

// A downsample outside the shift range (scripts set it) is used held to 0 to kMaxDownsample.
TEST_F(PreBlurOnceTest, DownsamplesOutsideTheirRangeAreHeldToIt) {
  struct Case {
    int downsample, width;
  };
  for (const Case& c : {Case{-1, 1280}, Case{40, 1280 >> PreBlurOnce::kMaxDownsample}, Case{INT32_MIN, 1280}}) {
    engine::Engine::Instance().Reset();
    MakeCamera("World", 0);
    PreBlurOnce* blur = MakeOverlay(5);
    blur->downsample = c.downsample;
    Frames(1);
    ASSERT_NE(blur->sceneTexture(), nullptr);
    EXPECT_EQ(blur->sceneTexture()->width(), c.width) << c.downsample;
  }
}

TEST_F(PreBlurOnceTest, StackedOverlaysComposeTheChainAndGiveBackInOrder) {
  PreBlurOnce* lower = MakeOverlay(5);
  engine::Camera* lowerCamera = lower->GetComponent<engine::Camera>();
  Frames(1);
  PreBlurOnce* upper = MakeOverlay(10);
  EXPECT_EQ(upper->previous(), lower);
  EXPECT_EQ(lower->next(), upper);
  EXPECT_FALSE(lower->enabled());
  EXPECT_EQ(lower->resultTexture(), nullptr);  // released when disabled
  Frames(1);
  // The upper one switched the lower overlay's camera off and drew it over the kept capture.
  ASSERT_EQ(upper->lowerCameras().size(), 1u);
  EXPECT_EQ(upper->lowerCameras()[0].get(), lowerCamera);
  EXPECT_FALSE(lowerCamera->enabled());
  EXPECT_EQ(Rendered(world_), nullptr);
  size_t overlayRenders = 0;
  for (const auto& r : engine::RenderRecorder::Instance().frame())
    overlayRenders += r.camera.get() == lowerCamera && r.target != nullptr;
  EXPECT_EQ(overlayRenders, 1u);
  EXPECT_EQ(upper->sceneTexture(), nullptr);
  EXPECT_EQ(BlurPasses(upper), (std::vector<int>{1, 2, 1, 2, 1, 0}));

  // Closing the upper one wakes the lower one, which recaptures from its kept capture.
  const auto keptScene = lower->sceneTexture();
  engine::Object::Destroy(upper->gameObject());
  Frames(1);
  EXPECT_TRUE(lower->enabled());
  EXPECT_EQ(lower->next(), nullptr);
  EXPECT_TRUE(lowerCamera->enabled());
  EXPECT_FALSE(world_->enabled());
  Frames(1);
  EXPECT_EQ(lower->sceneTexture(), keptScene);
  EXPECT_EQ(Rendered(world_), nullptr);
  EXPECT_EQ(BlurPasses(lower), (std::vector<int>{1, 2, 1, 2, 1, 0}));
  Frames(1);
  EXPECT_EQ(BlurPasses(lower), (std::vector<int>{0}));

  engine::Object::Destroy(lower->gameObject());
  Frames(1);
  EXPECT_TRUE(world_->enabled());
  EXPECT_TRUE(ownTarget_->enabled());
  EXPECT_EQ(engine::RenderTexture::TemporaryCount(), engine::RenderTexture::FreeTemporaryCount());
}

TEST_F(PreBlurOnceTest, DestroyingTheLowerOverlayHandsItsCamerasToTheUpperOne) {
  PreBlurOnce* lower = MakeOverlay(5);
  engine::Camera* lowerCamera = lower->GetComponent<engine::Camera>();
  Frames(1);
  PreBlurOnce* upper = MakeOverlay(10);
  Frames(1);
  engine::Object::Destroy(lower);  // the component only: its camera stays
  Frames(1);
  EXPECT_EQ(upper->previous(), nullptr);
  ASSERT_EQ(upper->lowerCameras().size(), 3u);
  EXPECT_EQ(upper->lowerCameras()[0].get(), world_);
  EXPECT_EQ(upper->lowerCameras()[1].get(), ownTarget_);
  EXPECT_EQ(upper->lowerCameras()[2].get(), lowerCamera);
  EXPECT_FALSE(world_->enabled());
  engine::Object::Destroy(upper->gameObject());
  Frames(1);
  EXPECT_TRUE(world_->enabled());
  EXPECT_TRUE(ownTarget_->enabled());
  EXPECT_TRUE(lowerCamera->enabled());
}

}  // namespace
