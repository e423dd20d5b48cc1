/*
 * Checks how the distortion component builds, follows and rebuilds a second camera whose target is
 * a grab texture, published as a shader global. Set-up is spread over frames: the main camera is
 * picked up in one frame and the auxiliary camera is made in the next, so the tests step at least
 * two frames before they look for it. The last test brings the component in through a prefab to
 * show that saved enumeration values reach the texture and the camera.
 */
#include "visuals/DistortionMobileCamera.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/assets/AssetTestSupport.h"
#include "support/EngineTest.h"
#include "visuals/EffectsBindings.h"

namespace {

class DistortionMobileCameraTest : public vtest::EngineTest {
 protected:
  // Resolution, the global texture and the pool of temporary textures do not belong to the scene
  // and would carry over into the next test, so they are reset here after the base class has
  // finished.
  void TearDown() override {
    EngineTest::TearDown();
    engine::Screen::SetResolution(1280, 720);
    engine::Shader::SetGlobalTexture("_GrabTextureMobile", nullptr);
    engine::RenderTexture::ReleaseFreeTemporaries();
  }
  static engine::Camera* MakeMain() {
    auto* object = engine::GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    auto* camera = object->AddComponent<engine::Camera>();
    // The depth gives the auxiliary camera something to be measured against: it is expected one
    // lower, 3 - 1 = 2.
    camera->SetDepth(3);
    return camera;
  }
};

TEST_F(DistortionMobileCameraTest, MakesTheGrabCameraUnderTheMainCameraAndFollowsItsEnabledState) {
  engine::Screen::SetResolution(1280, 720);
  engine::Camera* main = MakeMain();
  auto* d = engine::GameObject::Create("Distortion")->AddComponent<DistortionMobileCamera>();
  d->TextureScale = 0.5f;
  Frames(1);
  EXPECT_EQ(d->auxCamera(), nullptr);  // takes the main camera at this frame's end, builds at the next
  Frames(1);
  engine::Camera* aux = d->auxCamera();
  ASSERT_NE(aux, nullptr);
  EXPECT_EQ(aux->gameObject()->name(), "RenderTextureCamera");
  EXPECT_EQ(aux->transform()->parent(), main->transform());
  EXPECT_FLOAT_EQ(aux->depth(), 2.0f);
  EXPECT_EQ(aux->clearFlags(), engine::CameraClearFlags::Depth);
  // Every layer bit is set except bit 4.
  EXPECT_EQ(aux->cullingMask(), ~(1u << 4));
  const auto grab = d->grabTexture();
  ASSERT_NE(grab, nullptr);
  // The 1280 x 720 screen at a TextureScale of 0.5 gives 640 x 360.
  EXPECT_EQ(grab->width(), 640);
  EXPECT_EQ(grab->height(), 360);
  EXPECT_EQ(grab->depth(), 16);
  EXPECT_EQ(aux->targetTexture(), grab);
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_GrabTextureMobile"), grab);

  main->SetEnabled(false);
  Frames(1);
  EXPECT_FALSE(aux->enabled());
  main->SetEnabled(true);
  Frames(1);
  EXPECT_TRUE(aux->enabled());

  // A lost texture starts the set-up again, with one camera only, even when re-enabled meanwhile.
  grab->Release();
  Frames(1);
  EXPECT_EQ(d->auxCamera(), nullptr);
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_GrabTextureMobile"), nullptr);
  // Switching off and on while the rebuild is pending could leave two set-ups running side by
  // side. The child count of 1 below shows that a single camera came out of it.
  d->SetEnabled(false);
  d->SetEnabled(true);
  Frames(3);
  ASSERT_NE(d->auxCamera(), nullptr);
  EXPECT_EQ(main->transform()->childCount(), 1);

  // Only the component is destroyed, not its object, and that alone must remove the camera from
  // under the main camera and clear the global texture.
  engine::Object::Destroy(d);
  Frames(1);
  EXPECT_EQ(main->transform()->childCount(), 0);
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_GrabTextureMobile"), nullptr);
}

TEST_F(DistortionMobileCameraTest, WaitsFrameByFrameForAMainCamera) {
  auto* d = engine::GameObject::Create("Distortion")->AddComponent<DistortionMobileCamera>();
  // Five frames without a main camera build nothing and do not end the wait, so two frames after
  // one appears are enough.
  Frames(5);
  EXPECT_EQ(d->auxCamera(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("RenderTextureCamera"), nullptr);
  MakeMain();
  Frames(2);
  EXPECT_NE(d->auxCamera(), nullptr);
  EXPECT_EQ(d->grabTexture()->width(), 1280);
}

// A scene's saved texture format, filter and rendering path reach the grab texture and the camera.
TEST_F(DistortionMobileCameraTest, TheSavedFormatFilterAndRenderingPathAreUsed) {
  // Registration comes first because the template refers to the component by its type name.
  RegisterEffectsComponents();
  engine::Camera* main = MakeMain();
  auto bundle = engine::AssetBundle::LoadFromMemory(vtest::BuildBundle({{"distortion.prefab", "template", vtest::Bytes(
      R"({"objects": [{"id": 1, "name": "Distortion", "components": [{"type": "DistortionMobileCamera", "fields":
          {"TextureScale": 0.25, "RenderTextureFormat": 3, "FilterMode": 0, "RenderingPath": 1}}]},
        {"id": 2, "name": "Odd", "parent": 1, "components": [{"type": "DistortionMobileCamera", "fields":
          {"RenderTextureFormat": 99, "FilterMode": -1, "RenderingPath": 7}}]}]})")}}));
  ASSERT_NE(bundle, nullptr);
  // Capture has to start before Instantiate to catch a message logged while the saved fields are
  // read.
  engine::LogCapture log;
  engine::GameObject* root = engine::Instantiate(bundle->LoadAsset<engine::ObjectTemplate>("distortion.prefab"));
  ASSERT_NE(root, nullptr);
  auto* d = root->GetComponent<DistortionMobileCamera>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->RenderTextureFormat, engine::RenderTextureFormat::ARGBHalf);
  EXPECT_EQ(d->FilterMode, engine::FilterMode::Point);
  EXPECT_EQ(d->RenderingPath, engine::RenderingPath::Forward);
  Frames(2);
  ASSERT_NE(d->grabTexture(), nullptr);
  EXPECT_EQ(d->grabTexture()->format(), engine::RenderTextureFormat::ARGBHalf);
  EXPECT_EQ(d->grabTexture()->filterMode(), engine::FilterMode::Point);
  ASSERT_NE(d->auxCamera(), nullptr);
  EXPECT_EQ(d->auxCamera()->renderingPath(), engine::RenderingPath::Forward);
  // Shows that the path comes from the saved field and was not simply taken over from the main
  // camera.
  EXPECT_NE(d->auxCamera()->renderingPath(), main->renderingPath());

  // Values the enumerations do not have keep the defaults.
  ASSERT_EQ(root->transform()->childCount(), 1);
  auto* o = root->transform()->GetChild(0)->gameObject()->GetComponent<DistortionMobileCamera>();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->RenderTextureFormat, engine::RenderTextureFormat::Default);
  EXPECT_EQ(o->FilterMode, engine::FilterMode::Bilinear);
  EXPECT_EQ(o->RenderingPath, engine::RenderingPath::UsePlayerSettings);
  EXPECT_TRUE(log.Contains("RenderTextureFormat 99"));
  // The instances go before the bundle, because Unload(true) takes the loaded assets with it.
  engine::Object::Destroy(root);
  Frames(1);
  bundle->Unload(true);
}

}  // namespace
