/*
 * Keeps a pointer on the target of a guide step. GenerateGuideUI clones the pointer and starts
 * SetArrow on it, which re-reads the target's rectangle on each pass, scales the effect and moves
 * the pointer. When the target disappears, CheckTargetLost removes the UI and runs the step held
 * in shownItem again.
 */
#include "input_guide/GuideUITestImp.h"

#include "engine/core/Transform.h"
#include "foundation/Logger.h"
#include "input_guide/GuideBehaviour.h"
#include "input_guide/GuideItem.h"
#include "input_guide/GuideManager.h"
#include "startup/SimpleBehavior.h"

namespace Guide {

engine::GameObject* GuideUITestImp::GenerateGuideUI(const std::shared_ptr<GuideItem>& step) {
  shownItem = step;
  engine::GameObject* pointer = LoadTemplate(kPointerTemplate);
  if (pointer == nullptr) return nullptr;
  auto* host = pointer->AddComponent<SimpleBehavior>();
  host->StartCoroutine(SetArrow(step->TargetObject, pointer));
  ShowTip(pointer, step->TipString);
  return pointer;
}

void GuideUITestImp::PointerSize(int& width, int& height) {
  width += 34;
  height += 34;
  // One small axis resets both, and the test sees the padded size: 90 x 300 becomes 124 x 334 and
  // then 200 x 200, while 91 x 91 stays at 125 x 125.
  if (width < 125 || height < 125) width = height = 200;
}

engine::Routine GuideUITestImp::SetArrow(engine::Ref<engine::GameObject> target,
                                         engine::Ref<engine::GameObject> pointer) {
  for (int n = 0;; ++n) {
    // Either object can be destroyed during the waits below, so both are tested again before each
    // use.
    if (CheckTargetLost(target) || !pointer) co_return;
    engine::Vector3 position;
    int w = 0;
    int h = 0;
    GetTargetRect(target.get(), position, w, h);
    PointerSize(w, h);
    if (engine::Transform* effect = pointer->transform()->Find(kEffectChild)) {
      // Only the width counts: 200 gives 200 / 160 * 960 = 1200 on all three axes.
      const float s = EffectScale(w);
      effect->SetLocalScale(engine::Vector3(s, s, s));
    }
    pointer->transform()->SetPosition(position);
    if (n < 5) {
      co_await engine::NextFrame{};
    } else {
      co_await engine::WaitForSeconds(0.05f);
    }
  }
}

bool GuideUITestImp::CheckTargetLost(const engine::Ref<engine::GameObject>& target) {
  if (target) return false;
  Logger::LogError("Check target is NULL.");
  GuideManager& manager = GuideManager::Instance();
  manager.DestroyGuideUI();
  // The step restarts on the manager's behaviour because the pointer, which hosts SetArrow, goes
  // away with the UI.
  if (shownItem != nullptr && manager.behaviour) manager.behaviour->StartCoroutine(shownItem->DoGuide());
  return true;
}

}  // namespace Guide
