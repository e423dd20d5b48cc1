/*
 * Tests the click path of the UI, from a button name or a screen point to the button's onClick
 * delegates. ClickAt goes through Raycast, which picks a widget by camera depth, panel depth and
 * widget depth among those that are visible, have a collider and lie on a layer the camera sees.
 * Click and Notify skip that search and message a given object directly. The fixture's buttons
 * record their names in clicked, and ClickCounter shows that the message also reaches other
 * components on the object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/LogCapture.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITools.h"
#include "UITestScene.h"

namespace {

using engine::GameObject;
using engine::UIButton;
using engine::UICamera;
using engine::UISprite;

// Counts the "OnClick" messages its object receives.
class ClickCounter : public engine::Behaviour {
 public:
  int clicks = 0;
  // Returning false for other names reports them as not handled.
  bool ReceiveMessage(std::string_view method, const engine::MessageArg&) override {
    if (method != "OnClick") return false;
    ++clicks;
    return true;
  }
};

class UICameraClick : public vtest::UITest {
 protected:
  // A clickable sprite with a button that logs its object's name into `clicked`.
  UIButton* AddButton(const std::string& name, float x, float y, int depth, GameObject* parent = nullptr) {
    UISprite* sprite = Add<UISprite>(name, x, y, 100, 100, depth, parent);
    // Without a collider the widget is drawn but takes no hits.
    sprite->SetCollider(true);
    auto* button = sprite->gameObject()->AddComponent<UIButton>();
    // The name is captured by value because the delegate runs long after this parameter is gone.
    button->onClick.emplace_back([this, name] { clicked.push_back(name); });
    return button;
  }

  std::vector<std::string> clicked;
};

TEST_F(UICameraClick, ClickByNameRunsTheButtonAndSendsOnClick) {
  UIButton* button = AddButton("OkButton", 0, 0, 0);
  auto* counter = button->gameObject()->AddComponent<ClickCounter>();
  EXPECT_TRUE(UICamera::ClickByName("OkButton"));
  EXPECT_EQ(clicked, std::vector<std::string>{"OkButton"});
  EXPECT_EQ(counter->clicks, 1);
}

TEST_F(UICameraClick, ClickByNameSkipsInactiveAndDisabledButtonsAndWarnsWhenNoneIsLeft) {
  UIButton* first = AddButton("Ok", 0, 0, 0);
  AddButton("Ok", 300, 0, 0);
  // Two buttons share the name, so the lookup has to pass over the inactive first one and go on to
  // the second.
  first->gameObject()->SetActive(false);
  EXPECT_TRUE(UICamera::ClickByName("Ok"));
  EXPECT_EQ(clicked.size(), 1u);

  engine::LogCapture log;
  // Loops over a copy, so the iteration stays valid even if disabling a button alters the list
  // behind All().
  for (UIButton* b : std::vector<UIButton*>(UIButton::All())) b->SetIsEnabled(false);
  EXPECT_FALSE(UICamera::ClickByName("Ok"));
  EXPECT_FALSE(UICamera::ClickByName("Missing"));
  EXPECT_EQ(log.Count("no button named 'Missing'"), 1u);
  EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(UICameraClick, ScreenPointHitsTheHighestDepthThenPanelDepthWins) {
  AddButton("Low", 0, 0, 1);
  UIButton* high = AddButton("High", 20, 0, 2);
  // Low covers x from -50 to 50 and High from -30 to 70, so both contain 10 and the widget depth,
  // 2 against 1, decides.
  EXPECT_EQ(UICamera::ClickAt(Screen(10, 0)), high->gameObject());
  EXPECT_EQ(clicked, std::vector<std::string>{"High"});

  // Only the overlap decides: outside High's rectangle the lower one answers.
  clicked.clear();
  EXPECT_NE(UICamera::ClickAt(Screen(-45, 0)), nullptr);
  EXPECT_EQ(clicked, std::vector<std::string>{"Low"});

  // A widget in a panel of higher depth beats any widget depth of a lower panel.
  GameObject* popup = GameObject::Create("Popup");
  popup->SetLayer(kUILayer);
  popup->transform()->SetParent(root->transform(), false);
  // The popup's button has widget depth 0, below High's 2, so it can only win through its panel.
  popup->AddComponent<engine::UIPanel>()->SetDepth(5);
  AddButton("InPopup", 0, 0, 0, popup);
  clicked.clear();
  UICamera::ClickAt(Screen(10, 0));
  EXPECT_EQ(clicked, std::vector<std::string>{"InPopup"});
  // A click also leaves behind the camera that found the hit and the object under the pointer.
  EXPECT_EQ(UICamera::currentCamera(), camera);
  EXPECT_EQ(UICamera::hoveredObject()->name(), "InPopup");
}

TEST_F(UICameraClick, OnlyVisibleWidgetsWithCollidersOnSeenLayersTakeHits) {
  // At depth 9 it lies above the button, so the first raycast reaches the button only because this
  // sprite has no collider.
  UISprite* plain = Add<UISprite>("NoCollider", 0, 0, 100, 100, 9);
  UIButton* button = AddButton("Button", 0, 0, 0);
  EXPECT_EQ(UICamera::Raycast(Screen(0, 0)), button->gameObject());  // the collider-less one is skipped
  EXPECT_EQ(UICamera::Raycast(Screen(51, 0)), nullptr);              // outside the rectangle
  EXPECT_NE(UICamera::Raycast(Screen(50, 50)), nullptr);             // edges belong to it

  UISprite* sprite = button->GetComponent<UISprite>();
  sprite->SetAlpha(0);
  EXPECT_EQ(UICamera::Raycast(Screen(0, 0)), nullptr);
  sprite->SetAlpha(1);
  button->gameObject()->SetLayer(0);  // not drawn by the UI camera
  EXPECT_EQ(UICamera::Raycast(Screen(0, 0)), nullptr);
  button->gameObject()->SetLayer(kUILayer);
  // The event mask works apart from what the camera draws: the button is back on a visible layer
  // and still takes no hit.
  uiCamera->eventReceiverMask = 0;
  EXPECT_EQ(UICamera::Raycast(Screen(0, 0)), nullptr);
  uiCamera->eventReceiverMask = ~0u;
  plain->SetCollider(true);
  EXPECT_EQ(UICamera::Raycast(Screen(0, 0)), plain->gameObject());  // a collider without a button blocks too
}

TEST_F(UICameraClick, ClippingPanelHidesWhatLiesOutsideItsRectangle) {
  panel->SetClipping(engine::UIClipping::SoftClip);
  // Centred on the origin, the region covers -100 to 100, while the second button spans 350 to 450
  // and is cut away completely.
  panel->SetBaseClipRegion({0, 0, 200, 200});
  AddButton("Inside", 0, 0, 0);
  AddButton("Outside", 400, 0, 0);
  EXPECT_EQ(UICamera::ClickAt(Screen(400, 0)), nullptr);
  EXPECT_NE(UICamera::ClickAt(Screen(0, 0)), nullptr);
  EXPECT_EQ(clicked, std::vector<std::string>{"Inside"});
}

TEST_F(UICameraClick, DisabledButtonOrComponentIgnoresTheClickMessage) {
  UIButton* button = AddButton("Button", 0, 0, 0);
  button->SetIsEnabled(false);
  // Click bypasses the raycast, so it is the button itself that has to ignore the message, first
  // through its own enabled state and then through that of the component.
  UICamera::Click(button->gameObject());
  button->SetIsEnabled(true);
  button->SetEnabled(false);
  UICamera::Click(button->gameObject());
  EXPECT_TRUE(clicked.empty());
  button->SetEnabled(true);
  UICamera::Click(button->gameObject());
  EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(UICameraClick, NotifyReachesOnlyActiveObjects) {
  GameObject* go = GameObject::Create("Target");
  auto* counter = go->AddComponent<ClickCounter>();
  go->SetActive(false);
  UICamera::Click(go);
  // A null target is ignored, just like an inactive one.
  UICamera::Click(nullptr);
  EXPECT_EQ(counter->clicks, 0);
  go->SetActive(true);
  UICamera::Notify(go, "OnClick");
  EXPECT_EQ(counter->clicks, 1);
}

TEST_F(UICameraClick, DelegatesCallNamedMethodsAndOneShotsRunOnce) {
  UIButton* button = AddButton("Button", 0, 0, 0);
  GameObject* other = GameObject::Create("Receiver");
  auto* counter = other->AddComponent<ClickCounter>();
  // Names a method on another object's component, so the call arrives through ReceiveMessage.
  button->onClick.emplace_back(counter, "OnClick");
  int once = 0;
  // The last argument makes the delegate run for the first click only, while the other two run for
  // both.
  button->onClick.emplace_back([&once] { ++once; }, true);
  UICamera::Click(button->gameObject());
  UICamera::Click(button->gameObject());
  EXPECT_EQ(counter->clicks, 2);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(UICameraClick, CamerasAreTriedByDecreasingDepth) {
  // Depth 50 beats the overlay button's 0 as a widget depth, so the result below shows that the
  // camera is chosen before widgets are compared.
  AddButton("Under", 0, 0, 50);
  // A second UI camera drawing layer 8, above the first.
  GameObject* topCamera = GameObject::Create("TopCamera");
  topCamera->transform()->SetPosition({0, 0, -10});
  auto* cam = topCamera->AddComponent<engine::Camera>();
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(360);
  cam->SetCullingMask(1u << 8);
  cam->SetDepth(10);
  topCamera->AddComponent<UICamera>();
  GameObject* overlay = GameObject::Create("Overlay");
  overlay->SetLayer(8);
  overlay->AddComponent<engine::UIPanel>();
  UIButton* top = AddButton("Over", 0, 0, 0, overlay);
  // The button itself must be on layer 8, the only one in the new camera's mask.
  top->gameObject()->SetLayer(8);

  EXPECT_EQ(UICamera::ClickAt(Screen(0, 0)), top->gameObject());
  EXPECT_EQ(UICamera::currentCamera(), cam);
  EXPECT_EQ(UICamera::FindCameraForLayer(8)->cachedCamera(), cam);
  EXPECT_EQ(engine::UITools::FindCameraForLayer(kUILayer), camera);
  EXPECT_EQ(engine::UITools::FindCameraForLayer(3), nullptr);
  // Layers are bits of the culling mask, as in 1u << 8 above; 40 is past the end of a 32-bit mask
  // and has to give null, not an invalid shift.
  EXPECT_EQ(engine::UITools::FindCameraForLayer(40), nullptr);
}

TEST_F(UICameraClick, WorldCornersLieHalfwayBetweenTheClipPlanes) {
  camera->SetNearClipPlane(0);
  camera->SetFarClipPlane(20);
  // With planes at 0 and 20 the corners lie 10 units in front of the camera, ordered bottom-left,
  // top-left, top-right, bottom-right.
  const auto corners = engine::UITools::GetWorldCorners(*camera);
  EXPECT_EQ(corners[0], engine::Vector3(-640, -360, 0));
  EXPECT_EQ(corners[1], engine::Vector3(-640, 360, 0));
  EXPECT_EQ(corners[2], engine::Vector3(640, 360, 0));
  EXPECT_EQ(corners[3], engine::Vector3(640, -360, 0));
}

}  // namespace
