/*
 * Checks the geometry behind a guide's pointer and the objects that show it. A target's box
 * collider gives a rectangle in the guide camera's world, that rectangle's size gives the pointer
 * size, and the pointer's width gives the scale of its effect; the tests feed these stages
 * separately. The rest covers template loading, the click listener a step puts on its target, and
 * the messages sent to the target and to the shown UI. Rectangles need the guide root with its
 * camera, so the fixture prepares it before each test.
 */
#include "input_guide/GuideUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "GuideFixture.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/BoxCollider.h"
#include "input_guide/GuideEventListener.h"
#include "input_guide/GuideUITestImp.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Guide::GuideEventListener;
using Guide::GuideUI;
using Guide::GuideUITestImp;

// Records the named messages its object receives.
class MessageRecorder : public engine::Behaviour {
 public:
  std::vector<std::string> messages;
  bool ReceiveMessage(std::string_view method, const engine::MessageArg&) override {
    // Stores a copy, since the string_view may point to text that does not outlive the call.
    messages.emplace_back(method);
    return false;
  }
};

class GuideUITest : public guidetest::GuideTest {
 protected:
  void SetUp() override {
    GuideTest::SetUp();
    manager().PrepareGuideRoot();  // the guide camera the rectangles are placed in
  }
};

TEST_F(GuideUITest, TheTargetRectangleIsTheColliderPlusTenPlacedInTheGuideCamerasWorld) {
  GameObject* boxed = AddTarget("Boxed", 100, -50, 100, 40);
  Vector3 position;
  // Starts at -1, which is no valid size, so that the checks prove the call has written both
  // values.
  int w = -1;
  int h = -1;
  // The collider of 100 x 40 grows by 10 on each axis, giving 110 x 50.
  GuideUI::GetTargetRect(boxed, position, w, h);
  EXPECT_EQ(w, 110);
  EXPECT_EQ(h, 50);
  EXPECT_NEAR(position.x, 100.0f, 0.01f);
  EXPECT_NEAR(position.y, -50.0f, 0.01f);
  EXPECT_FLOAT_EQ(position.z, 0.0f);

  // Without a box collider: the object's origin and no size.
  GameObject* bare = Add<engine::UISprite>("Bare", -30, 20, 80, 80)->gameObject();
  GuideUI::GetTargetRect(bare, position, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_NEAR(position.x, -30.0f, 0.01f);

  // No target, or a layer no camera draws: zero.
  GameObject* unseen = AddTarget("Unseen", 100, 100, 100, 100);
  // Without a camera that draws the layer there is no screen position to convert, so this target
  // is treated like a null one.
  unseen->SetLayer(20);
  // The cast gives both elements of the braced list the same type; a bare nullptr beside a
  // GameObject* would not compile here.
  for (GameObject* target : {static_cast<GameObject*>(nullptr), unseen}) {
    GuideUI::GetTargetRect(target, position, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(position, Vector3::zero);
    EXPECT_EQ(GuideEventListener::CaculateTargetPos(target), Vector3::zero);
  }
  // Unlike the rectangle, this position is in screen pixels, with the world's origin at (640,
  // 360): 640 + 100 = 740 and 360 - 50 = 310.
  EXPECT_NEAR(GuideEventListener::CaculateTargetPos(boxed).x, 740.0f, 0.01f);
  EXPECT_NEAR(GuideEventListener::CaculateTargetPos(boxed).y, 310.0f, 0.01f);
}

// Collider sizes come from scripts and templates: no number, or one beyond the int range, saturates.
TEST_F(GuideUITest, ColliderSizesThatAreNoNumberOrHugeSaturate) {
  GameObject* target = AddTarget("Odd", 0, 0, 10, 10);
  auto* box = target->GetComponent<engine::BoxCollider>();
  // NaN counts as size 0, which leaves the margin of 10; 1e30 is cut to kMaxSide. Converting such
  // floats to int unchecked would be undefined behaviour in C++.
  box->SetSize(Vector3(std::nanf(""), 1e30f, 0));
  Vector3 position;
  int w = -1;
  int h = -1;
  GuideUI::GetTargetRect(target, position, w, h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, GuideUI::kMaxSide);
  box->SetSize(Vector3(-1e30f, -INFINITY, 0));  // sizes are kept as magnitudes
  GuideUI::GetTargetRect(target, position, w, h);
  EXPECT_EQ(w, GuideUI::kMaxSide);
  EXPECT_EQ(h, GuideUI::kMaxSide);
}

TEST_F(GuideUITest, ThePointerIsAtLeast125PixelsOrElse200) {
  // The pointer is 34 larger than the rectangle on both axes, provided both results reach 125;
  // otherwise it is 200 x 200. So 91 gives 125 and passes, while 300 x 90 gives 334 x 124 and
  // falls back on both axes. The effect is 6 times the final width: 344 * 6 = 2064.
  struct Case {
    int w, h, pointerW, pointerH;
    float effect;
  };
  const Case cases[] = {
      {110, 50, 200, 200, 1200.0f},   // collider 100 x 40
      {310, 210, 344, 244, 2064.0f},  // collider 300 x 200
      {91, 91, 125, 125, 750.0f},     // just large enough
      {300, 90, 200, 200, 1200.0f},   // one axis too small
      {0, 0, 200, 200, 1200.0f},      // no collider
  };
  for (const Case& c : cases) {
    // PointerSize overwrites its arguments, so it works on copies and the failure messages can
    // still print the row's input.
    int w = c.w;
    int h = c.h;
    GuideUITestImp::PointerSize(w, h);
    EXPECT_EQ(w, c.pointerW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.pointerH) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(GuideUITestImp::EffectScale(w), c.effect);
  }
}

TEST_F(GuideUITest, TemplatesLoadByNameAndAMissingOneGivesNone) {
  GameObject* pointer = GuideUI::LoadTemplate("GuideUI_Arrow.prefab");
  ASSERT_NE(pointer, nullptr);
  EXPECT_NE(pointer->transform()->Find("fx_ui_xinshouyindao"), nullptr);
  engine::LogCapture log;
  EXPECT_EQ(GuideUI::LoadTemplate("NoSuch.prefab"), nullptr);
}

TEST_F(GuideUITest, ADisabledListenerIgnoresClicks) {
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Ok")})));
  // The listener is there as soon as the guide has started; no frame is needed first.
  auto* listener = ok->GetComponent<GuideEventListener>();
  ASSERT_NE(listener, nullptr);
  listener->SetEnabled(false);
  engine::UICamera::Click(ok);
  EXPECT_TRUE(manager().InGuide());
  // A disabled listener does not pass the click on as a map gesture either: nothing reaches the
  // recording handler.
  EXPECT_TRUE(gestures.seen.empty());
  // Switching the same listener back on is enough; the step is still waiting and need not be
  // started again.
  listener->SetEnabled(true);
  engine::UICamera::Click(ok);
  EXPECT_FALSE(manager().InGuide());
}

TEST_F(GuideUITest, TheTargetIsConfirmedAndTheShownUIIsToldAndParentedUnderTheRoot) {
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  // Has to be attached before the guide starts, because the confirmation is sent during
  // ActiveGuideJSON.
  auto* target = ok->AddComponent<MessageRecorder>();
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Ok")})));
  EXPECT_EQ(target->messages, std::vector<std::string>{"OnGuideTargetConfirm"});

  GameObject* shown = GameObject::Create("Shown");
  // Any scale other than one will do: it makes the reset to one under the guide root visible.
  shown->transform()->SetLocalScale({3, 3, 3});
  auto* ui = shown->AddComponent<MessageRecorder>();
  manager().ShowGuideUI(shown);
  EXPECT_EQ(ui->messages, std::vector<std::string>{"OnShowGuideUI"});
  EXPECT_EQ(shown->transform()->parent(), manager().root()->transform());
  EXPECT_EQ(shown->transform()->localScale(), Vector3::one);
  EXPECT_EQ(manager().guideUIObject.get(), shown);
  manager().DestroyGuideUI();
  // No frame runs in between, so the handle must read as empty and the object count as dead as
  // soon as DestroyGuideUI returns.
  EXPECT_FALSE(manager().guideUIObject);
  EXPECT_FALSE(shown->IsAlive());
}

}  // namespace
