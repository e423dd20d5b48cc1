#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITestScene.h"

using namespace engine;

namespace {

// The UI hit test with real box colliders next to the widgets' stand-in collider flag.
class UICameraCollider : public vtest::UITest {
 protected:
  // A sprite without the collider flag, carrying a box collider of the given size at the given centre.
  BoxCollider* AddBoxed(const char* name, float x, float y, Vector3 size, Vector3 center = Vector3::zero,
                        int depth = 0) {
    UISprite* sprite = Add<UISprite>(name, x, y, 100, 100, depth);
    auto* box = sprite->gameObject()->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetCenter(center);
    return box;
  }
};

TEST_F(UICameraCollider, EnabledBoxColliderTakesHitsInsideItsBox) {
  BoxCollider* box = AddBoxed("Boxed", 0, 0, {200, 60, 0}, {50, 0, 0});
  // The box, not the 100 x 100 rectangle, decides: it spans x -50..150 and y -30..30.
  EXPECT_EQ(UICamera::Raycast(Screen(140, 0)), box->gameObject());
  EXPECT_NEAR(UICamera::lastWorldPosition().x, 140.0f, 1e-3f);
  EXPECT_NEAR(UICamera::lastWorldPosition().z, 0.0f, 1e-3f);
  EXPECT_EQ(UICamera::Raycast(Screen(0, 40)), nullptr);
  EXPECT_EQ(UICamera::Raycast(Screen(-60, 0)), nullptr);
  box->SetEnabled(false);
  EXPECT_EQ(UICamera::Raycast(Screen(140, 0)), nullptr);
  EXPECT_FALSE(UICamera::ClickByName("Boxed"));
  box->SetEnabled(true);
  EXPECT_TRUE(UICamera::ClickByName("Boxed"));
}

TEST_F(UICameraCollider, ADisabledBoxColliderOverridesTheFlagAndTheFlagAloneStillWorks) {
  UISprite* flagged = Add<UISprite>("Flagged", 0, 0, 100, 100);
  flagged->SetCollider(true);
  UISprite* masked = Add<UISprite>("Masked", 300, 0, 100, 100);
  masked->SetCollider(true);
  auto* box = masked->gameObject()->AddComponent<BoxCollider>();
  box->SetSize({100, 100, 0});

  EXPECT_EQ(UICamera::Raycast(Screen(10, 10)), flagged->gameObject());
  EXPECT_EQ(UICamera::Raycast(Screen(310, 10)), masked->gameObject());
  box->SetEnabled(false);  // what masking every other touch target does
  EXPECT_EQ(UICamera::Raycast(Screen(310, 10)), nullptr);
  EXPECT_EQ(UICamera::Raycast(Screen(10, 10)), flagged->gameObject());
}

TEST_F(UICameraCollider, DepthStillPicksAmongBoxedWidgets) {
  BoxCollider* low = AddBoxed("Low", 0, 0, {100, 100, 0}, Vector3::zero, 1);
  BoxCollider* high = AddBoxed("High", 20, 0, {100, 100, 0}, Vector3::zero, 2);
  EXPECT_EQ(UICamera::Raycast(Screen(10, 0)), high->gameObject());
  EXPECT_EQ(UICamera::Raycast(Screen(-45, 0)), low->gameObject());
}

}  // namespace
