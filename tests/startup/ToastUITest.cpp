/*
 * Follows a toast through its life: it grows in, stays, shrinks back and destroys itself. One
 * tween serves both runs, so the end of the first run reverses it and the end of the second
 * removes the toast.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UILabel.h"
#include "startup/ShellComponentsFixture.h"
#include "startup/ToastUI.h"
#include "startup/UICommon.h"

namespace {

using engine::Ref;

class ToastUITest : public vtest::ShellTest {};

TEST_F(ToastUITest, AppearsStaysThenShrinksAwayAndIsDestroyedOnce) {
  AddTemplate("ToastUI.prefab", ToastTemplate(0.25f));
  Boot();
  std::vector<std::string> toasts;
  const int id = UICommon::AddListener([&](const ShellUIEvent& e) {
    if (e.kind == ShellUIEvent::Kind::ToastShown) toasts.push_back(e.text);
  });
  Ref<ToastUI> toast = UICommon::ShowToast("Saved");
  // The listener writes to a local vector, so it is removed as soon as the toast has been
  // announced.
  UICommon::RemoveListener(id);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->label->text(), "Saved");
  EXPECT_EQ(toasts, std::vector<std::string>{"Saved"});
  Ref<engine::TweenScale> tween = toast->tweenScale;

  // Frames of 1/8 s: the appearing run takes 2, the stay 12, the shrinking run 2.
  const float dt = 0.125f;
  Frames(2, dt);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->transform()->localScale(), engine::Vector3(1, 1, 1));
  // The appearing run has ended, and the same tween is now set to wait and then run backwards.
  EXPECT_EQ(tween->delay, ToastUI::kStayDelay);
  EXPECT_EQ(tween->direction(), -1);

  Frames(12, dt);
  ASSERT_TRUE(toast) << "stays for the delay";
  EXPECT_EQ(toast->transform()->localScale(), engine::Vector3(1, 1, 1));
  Frames(1, dt);
  ASSERT_TRUE(toast);
  EXPECT_LT(toast->transform()->localScale().x, 1.0f);
  Frames(1, dt);
  EXPECT_FALSE(toast);
  Frames(20, dt);  // nothing runs on for a destroyed toast
}

TEST_F(ToastUITest, WithoutATweenTheToastGoesAtTheEndOfTheAppearance) {
  Boot();
  engine::GameObject* go = engine::GameObject::Create("Toast");
  Ref<ToastUI> toast = go->AddComponent<ToastUI>();
  // Called directly, as at the end of the appearing run. With no tween to reverse, the toast is
  // destroyed at once, without waiting for a frame.
  toast->TweenReverse();
  EXPECT_FALSE(toast);
}

}  // namespace
