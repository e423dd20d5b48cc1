/*
 * Checks a progress bar that measures its container in its first frame, then sizes a sprite, moves
 * an effect and sweeps a light along the filled part. MakeBar wires separate objects to the
 * component and keeps pointers to them, so that tests can compare them with the bar's own fields.
 * SetProcess works only after the measuring, hence the Frames call before it.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"
#include "startup/LoginProcess.h"
#include "support/EngineTest.h"

namespace {

using engine::GameObject;
using engine::UISprite;
using engine::Vector3;

class LoginProcessTest : public vtest::EngineTest {
 protected:
  // The screen size is global and the camera test changes it, so it is put back for the tests that
  // follow.
  void TearDown() override {
    engine::Screen::SetResolution(1280, 720);
    EngineTest::TearDown();
  }

  // A bar 500 wide whose container sits at (10, -20, 0).
  LoginProcess* MakeBar() {
    GameObject* root = GameObject::Create("Login");
    GameObject* container = GameObject::Create("Container");
    container->transform()->SetParent(root->transform());
    container->transform()->SetLocalPosition(Vector3(10, -20, 0));
    container_ = container->AddComponent<engine::UIWidget>();
    container_->SetDimensions(500, 20);
    sprite_ = GameObject::Create("Filled")->AddComponent<UISprite>();
    effect_ = GameObject::Create("Effect");
    light_ = GameObject::Create("Light")->transform();
    auto* bar = root->AddComponent<LoginProcess>();
    bar->processContainer = container_;
    bar->processUI = sprite_;
    bar->processEffect = effect_;
    bar->processLight = light_;
    return bar;
  }

  static engine::Camera* MakeMainCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    return go->AddComponent<engine::Camera>();
  }

  engine::UIWidget* container_ = nullptr;
  UISprite* sprite_ = nullptr;
  GameObject* effect_ = nullptr;
  engine::Transform* light_ = nullptr;
};

TEST_F(LoginProcessTest, SetProcessBeforeTheBarIsMeasuredDoesNothing) {
  LoginProcess* bar = MakeBar();
  // An odd width that no fill would leave by chance, so an early SetProcess that touched the
  // sprite would show.
  sprite_->SetWidth(33);
  bar->SetProcess(0.5f);
  EXPECT_EQ(bar->filledWidth, 0.0f);
  EXPECT_EQ(sprite_->width(), 33);
  EXPECT_EQ(effect_->transform()->localPosition(), Vector3(0, 0, 0));
}

TEST_F(LoginProcessTest, MeasuresOnceThenFillsByFraction) {
  LoginProcess* bar = MakeBar();
  Frames(1);
  EXPECT_EQ(bar->barWidth, 500);
  // The start is the container's left edge: 10 - 500 / 2 = -240.
  EXPECT_EQ(bar->barStart, Vector3(-240, -20, 0));
  EXPECT_EQ(sprite_->transform()->localPosition(), Vector3(-240, -20, 0));

  struct Case {
    float fraction;
    int width;
    UISprite::Type type;
  };
  // The sprite type changes between the two close cases: 0.229 * 500 = 114.5 gives width 114 and
  // Simple, 0.23 * 500 = 115 gives Sliced.
  for (const Case& c : {Case{0.2f, 100, UISprite::Type::Simple}, Case{0.5f, 250, UISprite::Type::Sliced},
                        Case{0.229f, 114, UISprite::Type::Simple}, Case{0.23f, 115, UISprite::Type::Sliced},
                        Case{1.0f, 500, UISprite::Type::Sliced}}) {
    bar->SetProcess(c.fraction);
    EXPECT_EQ(sprite_->width(), c.width) << c.fraction;
    EXPECT_EQ(sprite_->type(), c.type) << c.fraction;
    EXPECT_FLOAT_EQ(effect_->transform()->localPosition().x, bar->filledWidth) << c.fraction;
  }

  bar->SetProcess(0.5f);
  // One step adds 2 to the filled width: 250 + 2 = 252.
  bar->IncreaseStepProcess();
  EXPECT_EQ(bar->filledWidth, 252.0f);
  EXPECT_EQ(sprite_->width(), 252);
  EXPECT_EQ(effect_->transform()->localPosition(), Vector3(252, 0, 0));

  container_->SetWidth(800);  // measured once only
  Frames(1);
  EXPECT_EQ(bar->barWidth, 500);
}

TEST_F(LoginProcessTest, LightSweepsAlongTheFilledPartAndStartsOver) {
  LoginProcess* bar = MakeBar();
  Frames(1, 0.1f);
  bar->SetProcess(0.5f);
  // The measuring frame may have moved the sweep on, so both values go back to zero to match the
  // local copies below.
  bar->sweepTimer = 0.0f;
  bar->sweepFraction = 0.0f;

  float timer = 0.0f;
  float fraction = 0.0f;
  // With half the bar filled this is 250 * 0.0001 + 0.04 = 0.065.
  const float span = (500.0f - 250.0f) * 0.0001f + 0.04f;
  bool wrapped = false;
  for (int frame = 0; frame < 200 && !wrapped; ++frame) {
    Frames(1, 0.1f);
    // The step uses the fraction of the frame before, so timer must be updated first. In the first
    // frame timer is 0.1 * 0.02 = 0.002, fraction is 0.002 / 0.065 = 0.031, and the light stands
    // near -240 + 0.081 * 250 = -219.8.
    timer += 0.1f * (0.1f * fraction * fraction + 0.02f);
    fraction = timer / span;
    if (fraction <= 0.9f) {
      ASSERT_NEAR(light_->localPosition().x, -240.0f + (fraction + 0.05f) * 250.0f, 1e-3f) << frame;
      ASSERT_EQ(light_->localPosition().y, -20.0f);
    } else {
      wrapped = true;
      EXPECT_EQ(bar->sweepTimer, 0.0f);
      EXPECT_EQ(bar->sweepFraction, 0.0f);
    }
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(LoginProcessTest, WideScreensNarrowTheMainCameraPortraitOnesDoNot) {
  struct Case {
    int width;
    int height;
    float fieldOfView;
  };
  for (const Case& c : {Case{1280, 720, 15.0f}, Case{1000, 1400, 15.0f}, Case{720, 1440, 60.0f}}) {
    // Clears the previous case's camera and bar, so that the new bar can find only its own camera.
    engine::Engine::Instance().Reset();
    engine::Screen::SetResolution(c.width, c.height);
    engine::Camera* camera = MakeMainCamera();
    LoginProcess* bar = MakeBar();
    // No frame has run yet: the camera is set up as the component is added, so camera and
    // resolution must be there before MakeBar. A 1000 by 1400 screen still gets 15; 720 by 1440
    // stays at 60 and leaves mainCamera null.
    EXPECT_EQ(camera->fieldOfView(), c.fieldOfView) << c.width << "x" << c.height;
    EXPECT_EQ(bar->mainCamera.get(), c.fieldOfView == 15.0f ? camera : nullptr);
  }
}

}  // namespace
