#pragma once
// Base of the guide's UI makers, one per step kind: makes the object shown while a step waits for the player.
#include <memory>
#include <string_view>

#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

namespace Guide {

class GuideItem;

class GuideUI {
 public:
  virtual ~GuideUI() = default;

  // The step whose UI was made last (set by the click maker).
  std::shared_ptr<GuideItem> shownItem;

  // The UI object for the step, or null when the kind shows nothing.
  virtual engine::GameObject* GenerateGuideUI(const std::shared_ptr<GuideItem>& step) = 0;

  // A new object from the bundles' object template of that name; null when it is missing or of another kind.
  static engine::GameObject* LoadTemplate(std::string_view name);
  // The target's place in the guide UI camera's world (z = 0) and its collider's size plus 10 per side:
  // zero and 0 x 0 without a target or a camera that draws its layer; a target without box collider
  // is placed at its origin with size 0 x 0. Sizes are held to ±kMaxSide (colliders are the scripts' and
  // the templates'), so what is built from them stays in the int range.
  static constexpr int kMaxSide = 1 << 24;
  static void GetTargetRect(engine::GameObject* target, engine::Vector3& position, int& width, int& height);
  // The first text label on or under the object shows the tip when it is not empty, and is hidden otherwise.
  static void ShowTip(engine::GameObject* object, const std::string& tip);
};

}  // namespace Guide
