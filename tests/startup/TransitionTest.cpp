/*
 * Checks a screen transition that freezes the picture of the cameras below it. The cameras of
 * lower depth are switched off and remembered, drawn once into a temporary texture, and that
 * snapshot is then drawn to the screen through a material. Enabling gives back exactly the
 * remembered cameras, and disabling the component returns the texture to the pool. The tests read
 * the cameras' state, the pixels and the render record to show that masks and targets are restored
 * after the capture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "startup/Transition.h"
#include "support/EngineTest.h"

namespace {

using engine::Camera;
using engine::Ref;

// The depths decide which cameras take part: with the transition at 3, the cameras at 0 and 1 are
// below it and the one at 5 is above.
class TransitionTest : public vtest::EngineTest {
 protected:
  static Camera* MakeCamera(const char* name, float depth) {
    auto* camera = engine::GameObject::Create(name)->AddComponent<Camera>();
    camera->SetDepth(depth);
    return camera;
  }

  // Scene cameras at depths 0 and 1 and a UI camera at 5; the transition's camera at 3, switched off.
  void SetUp() override {
    EngineTest::SetUp();
    world_ = MakeCamera("World", 0);
    effects_ = MakeCamera("Effects", 1);
    ui_ = MakeCamera("UI", 5);
    engine::GameObject* go = engine::GameObject::Create("Transition");
    own_ = go->AddComponent<Camera>();
    own_->SetDepth(3);
    own_->SetEnabled(false);
    transition_ = go->AddComponent<Transition>();
    material_ = std::make_shared<engine::Material>(engine::Shader::Find("Hidden/Transition"));
  }

  Camera* world_ = nullptr;
  Camera* effects_ = nullptr;
  Camera* ui_ = nullptr;
  Camera* own_ = nullptr;
  Transition* transition_ = nullptr;
  std::shared_ptr<engine::Material> material_;
};

// The water layer is number 4, so its mask is the single bit 1 << 4, which is 16.
TEST_F(TransitionTest, WakesWithItsCameraTheWaterBitAndNoAmount) {
  EXPECT_EQ(transition_->ownCamera.get(), own_);
  EXPECT_EQ(Transition::waterLayerMask, 1u << 4);
  EXPECT_EQ(transition_->Amount(), 0.0f);
}

TEST_F(TransitionTest, AmountReachesTheMaterial) {
  // Without a material the amount is just kept; once one is set, a change is passed on to it as
  // "_Amount".
  transition_->SetAmount(0.25f);
  EXPECT_EQ(transition_->Amount(), 0.25f);
  transition_->material = material_;
  transition_->SetAmount(0.75f);
  EXPECT_EQ(material_->GetFloat("_Amount"), 0.75f);
}

TEST_F(TransitionTest, DisableCamerasOnceThenEnableExactlyThose) {
  // Enabled in another order than their depths.
  effects_->SetEnabled(false);
  effects_->SetEnabled(true);
  transition_->DisableCameras();
  EXPECT_FALSE(world_->enabled());
  EXPECT_FALSE(effects_->enabled());
  EXPECT_TRUE(ui_->enabled()) << "cameras above the transition stay";
  // The transition's own camera was off and is switched on in the same step, as it has to draw the
  // snapshot in place of the others.
  EXPECT_TRUE(own_->enabled());
  ASSERT_EQ(transition_->disabledCameras.size(), 2u);
  EXPECT_EQ(transition_->disabledCameras[0].get(), world_);

  world_->SetEnabled(true);  // the script turned one back on meanwhile
  // The list is not empty, so this call does nothing. Making it again would lose "Effects", which
  // is already off, and it would never be given back.
  transition_->DisableCameras();
  EXPECT_EQ(transition_->disabledCameras.size(), 2u) << "the list is made once";
  EXPECT_TRUE(world_->enabled());

  // This camera was off for reasons of its own and is not in the list, so ending the transition
  // must not switch it on.
  Camera* later = MakeCamera("Later", 0);
  later->SetEnabled(false);
  transition_->EnableCameras();
  EXPECT_TRUE(world_->enabled());
  EXPECT_TRUE(effects_->enabled());
  EXPECT_FALSE(later->enabled());
  EXPECT_FALSE(own_->enabled());
  EXPECT_TRUE(transition_->disabledCameras.empty());

  // The list was emptied by EnableCameras, so it can be made anew.
  transition_->DisableCameras();  // the next transition
  EXPECT_EQ(transition_->disabledCameras.size(), 2u);
  EXPECT_TRUE(ui_->enabled());
}

// Calls the render callback by hand, so the capture can be checked step by step without a frame
// being drawn.
TEST_F(TransitionTest, CapturesOnceIntoAScreenSizedTemporaryAndKeepsTheCamerasAsTheyWere) {
  transition_->OnPostRender();
  EXPECT_EQ(transition_->snapshot, nullptr) << "nothing without a material";

  // A target of its own shows whether the capture puts back what each camera had, not merely no
  // target.
  auto own_target = std::make_shared<engine::RenderTexture>(64, 64);
  effects_->SetTargetTexture(own_target);
  world_->SetCullingMask(0xFFFFFFFFu);
  transition_->material = material_;
  transition_->DisableCameras();  // as the script starts a transition
  transition_->OnPostRender();
  auto snapshot = transition_->snapshot;
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->width(), engine::Screen::width());
  EXPECT_EQ(snapshot->height(), engine::Screen::height());
  EXPECT_EQ(snapshot->depth(), 16);
  EXPECT_EQ(snapshot->filterMode(), engine::FilterMode::Bilinear);
  EXPECT_TRUE(snapshot->IsCreated());
  EXPECT_TRUE(transition_->captured);
  EXPECT_EQ(material_->GetTexture("_MainTex"), snapshot);
  EXPECT_FALSE(world_->enabled()) << "capturing switched the lower cameras off";
  // The capture changes mask and target for its own drawing, so both must read as they did before.
  EXPECT_EQ(world_->cullingMask(), 0xFFFFFFFFu);
  EXPECT_EQ(world_->targetTexture(), nullptr);
  EXPECT_EQ(effects_->targetTexture(), own_target);

  transition_->OnPostRender();
  EXPECT_EQ(transition_->snapshot, snapshot) << "captured once, then only drawn";

  snapshot->Release();  // lost on the device: captured again
  // The flag still says captured, so the lost texture alone must be enough to trigger a new
  // capture.
  transition_->captured = true;
  transition_->OnPostRender();
  // The texture already held is filled again; the handle taken above remains the one in use.
  EXPECT_TRUE(snapshot->IsCreated());
}

// The two steps are separate: disabling gives back the texture, and the cameras return when the
// object is destroyed. The capture itself switched them off here, since DisableCameras was not
// called.
TEST_F(TransitionTest, DisablingReleasesTheSnapshotAndDestroyingGivesTheCamerasBack) {
  transition_->material = material_;
  transition_->OnPostRender();
  ASSERT_NE(transition_->snapshot, nullptr);
  const size_t free = engine::RenderTexture::FreeTemporaryCount();
  transition_->SetEnabled(false);
  EXPECT_EQ(transition_->snapshot, nullptr);
  // One more free texture shows that the snapshot went back to the pool and was not simply
  // dropped.
  EXPECT_EQ(engine::RenderTexture::FreeTemporaryCount(), free + 1);

  engine::Object::Destroy(transition_->gameObject());
  Frames(1);
  EXPECT_TRUE(world_->enabled());
  EXPECT_TRUE(effects_->enabled());
}

// The renders of a camera into a texture in the present frame's record.
std::vector<const engine::RecordedCamera*> RendersInto(const Camera* camera,
                                                       const std::shared_ptr<engine::RenderTexture>& texture) {
  // The pointers lead into the recorder's own list, so they must be used before the next frame
  // replaces it.
  std::vector<const engine::RecordedCamera*> out;
  for (const engine::RecordedCamera& rec : engine::RenderRecorder::Instance().frame())
    if (rec.camera.get() == camera && rec.target == texture) out.push_back(&rec);
  return out;
}

TEST_F(TransitionTest, ACameraWithATargetOfItsOwnIsNotDrawnIntoTheSnapshot) {
  auto own_target = std::make_shared<engine::RenderTexture>(64, 64);
  effects_->SetTargetTexture(own_target);
  // A plain blue background gives the snapshot a colour that can be recognised in the pixels
  // below.
  world_->SetClearFlags(engine::CameraClearFlags::SolidColor);
  world_->SetBackgroundColor(engine::Color(0, 0, 1, 1));
  // The UI camera draws after the transition. Clearing depth alone keeps the transition's picture
  // on the screen for the check.
  ui_->SetClearFlags(engine::CameraClearFlags::Depth);
  transition_->material = material_;
  transition_->DisableCameras();

  Frames(1);  // the transition's camera renders and captures after it drew
  auto snapshot = transition_->snapshot;
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(RendersInto(world_, snapshot).size(), 1u);
  // It is missing from the record altogether: switched off for the screen and left out of the
  // capture.
  EXPECT_EQ(engine::RenderRecorder::Instance().Find(effects_), nullptr);
  EXPECT_FALSE(own_target->IsCreated()) << "nothing drew into the camera's own texture either";
  EXPECT_EQ(effects_->targetTexture(), own_target);
  EXPECT_EQ(world_->targetTexture(), nullptr);
  // The snapshot holds the world camera's picture and is drawn to the screen through the material.
  EXPECT_EQ(snapshot->pixels().Get(10, 10), engine::Color32(0, 0, 255, 255));
  EXPECT_EQ(engine::Graphics::screenPixels().Get(10, 10), engine::Color32(0, 0, 255, 255));
  // A null target stands for the screen, so the match needs the snapshot as source, the material,
  // and no texture to draw into.
  bool drawnThroughMaterial = false;
  for (const engine::RecordedDraw& d : engine::RenderRecorder::Instance().draws())
    drawnThroughMaterial |= d.source == snapshot && d.material == material_ && d.target == nullptr;
  EXPECT_TRUE(drawnThroughMaterial);

  Frames(1);  // captured: only drawn
  // The texture is not rendered again, yet the screen still shows blue, which therefore comes from
  // the stored picture.
  EXPECT_TRUE(RendersInto(world_, snapshot).empty());
  EXPECT_EQ(engine::Graphics::screenPixels().Get(10, 10), engine::Color32(0, 0, 255, 255));
}

// Water is taken out of the mask for the capture alone, and the camera's own mask has to come back
// afterwards.
TEST_F(TransitionTest, WaterNeverShowsInTheSnapshotAndTheMasksComeBack) {
  engine::GameObject* land = engine::GameObject::Create("land");
  land->AddComponent<engine::MeshRenderer>();
  engine::GameObject* water = engine::GameObject::Create("water");
  water->SetLayer(4);
  water->AddComponent<engine::MeshRenderer>();
  world_->SetCullingMask(0xFFFFFFFFu);
  effects_->SetCullingMask(1u << 4);  // a camera that draws only water draws nothing into the snapshot
  transition_->material = material_;
  transition_->DisableCameras();

  Frames(1);
  auto snapshot = transition_->snapshot;
  ASSERT_NE(snapshot, nullptr);
  for (Camera* camera : {world_, effects_}) {
    auto renders = RendersInto(camera, snapshot);
    ASSERT_EQ(renders.size(), 1u);
    // For "Effects" the mask was the water bit alone, so removing it leaves 0 and the camera
    // renders no object.
    EXPECT_EQ(renders[0]->cullingMask & (1u << 4), 0u);
    for (const Ref<engine::Renderer>& r : renders[0]->renderers) EXPECT_NE(r->gameObject(), water);
  }
  EXPECT_EQ(RendersInto(world_, snapshot)[0]->renderers.size(), 1u) << "the land is drawn";
  EXPECT_EQ(world_->cullingMask(), 0xFFFFFFFFu);
  // Put back from the saved value. Merely adding the water bit would also satisfy this line, but
  // would give water to cameras that never drew it.
  EXPECT_EQ(effects_->cullingMask(), 1u << 4);
}

}  // namespace
