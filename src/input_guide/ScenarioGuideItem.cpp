/*
 * Runs a scenario step: it waits for the following key step's target, or one frame when there is
 * none, then disables the colliders and asks the UI maker of kind 2 for its UI.
 */
#include "input_guide/ScenarioGuideItem.h"

#include "input_guide/GuideManager.h"
#include "input_guide/GuideUI.h"

namespace Guide {

void ScenarioGuideItem::Parse(const GuideJsonItem& record) {
  Type = record.type;
  StoryGid = record.storyId;
}

void ScenarioGuideItem::StopGuide() {
  GuideItem::StopGuide();
  if (NextKeyItem != nullptr) NextKeyItem->StopGuide();
}

engine::Routine ScenarioGuideItem::DoGuide() {
  // Holds the step alive while the coroutine is suspended.
  auto self = shared_from_this();
  if (std::shared_ptr<GuideItem> next = NextKeyItem) {
    next->TimeOutCall = [] { GuideManager::Instance().OnFindTargetTimeOut(); };
    co_await next->FindTarget({});
    // Either step may have been stopped during the wait; going on would block input for a guide
    // that has ended.
    if (StopSearch || next->StopSearch) co_return;
  } else {
    co_await engine::NextFrame{};
  }
  GuideManager& manager = GuideManager::Instance();
  manager.DisableOtherColliders({});
  if (GuideUI* ui = manager.GetGuideUI(2)) ui->GenerateGuideUI(self);
}

}  // namespace Guide
