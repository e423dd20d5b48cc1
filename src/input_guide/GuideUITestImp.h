#pragma once
// The click step's UI: the pointer "GuideUI_Arrow.prefab" follows the target, its effect scaled to the
// target's size, with the step's tip.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "input_guide/GuideUI.h"

namespace Guide {

class GuideUITestImp : public GuideUI {
 public:
  static constexpr const char* kPointerTemplate = "GuideUI_Arrow.prefab";
  static constexpr const char* kEffectChild = "fx_ui_xinshouyindao";

  engine::GameObject* GenerateGuideUI(const std::shared_ptr<GuideItem>& step) override;

  // Follows the target: every frame for five passes, then every 0.05 s, until the target or the pointer
  // is gone. Runs on the pointer, so it ends with it.
  engine::Routine SetArrow(engine::Ref<engine::GameObject> target, engine::Ref<engine::GameObject> pointer);
  // True (logged) when the target is gone: the shown UI is destroyed and the shown step searches anew.
  bool CheckTargetLost(const engine::Ref<engine::GameObject>& target);
  // The pointer's size for a target rectangle: 34 added per axis, 200 x 200 when either is below 125.
  static void PointerSize(int& width, int& height);
  // The effect's uniform scale for a pointer width.
  static float EffectScale(int width) { return static_cast<float>(width) / 160.0f * 960.0f; }
};

}  // namespace Guide
