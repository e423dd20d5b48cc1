#include "input_guide/ClickGuideItem.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "input_guide/GuideEventListener.h"
#include "input_guide/GuideManager.h"
#include "input_guide/GuideUI.h"

namespace Guide {

void ClickGuideItem::Parse(const GuideJsonItem& record) {
  Type = record.type;
  TargetPath = record.path;
  TipString = record.tipStr;
}

engine::Routine ClickGuideItem::FindTarget(Vantor::Callback<> found) {
  auto self = shared_from_this();
  GuideManager& manager = GuideManager::Instance();
  searchStartTime = static_cast<float>(engine::Time::realtimeSinceStartup());
  TargetObject = engine::GameObject::Find(TargetPath);
  bool blocked = false;
  if (TargetObject) {
    manager.DisableOtherColliders({});
    blocked = true;
  }
  while (true) {
    while (TargetObject || StopSearch) {
      engine::Camera* camera = FindRootCamera(TargetObject.get());
      if (camera == nullptr || camera->enabled()) {
        if (found) found();
        co_return;
      }
      // A target under a disabled camera is not visible yet.
      TargetObject.Reset();
    }
    co_await engine::WaitForSecondsRealtime(0.1f);
    // Stopped while waiting (the guide was replaced or reset): end without touching the colliders.
    if (StopSearch) continue;
    TargetObject = engine::GameObject::Find(TargetPath);
    // Input is blocked at the latest 0.1 s after the step began.
    if (!blocked) {
      manager.DisableOtherColliders({});
      blocked = true;
    }
    if (TimeOutCall && engine::Time::realtimeSinceStartup() - searchStartTime > manager.TimeOutLimit) {
      Vantor::Callback<> call = std::move(TimeOutCall);
      TimeOutCall = nullptr;
      call();
    }
  }
}

engine::Routine ClickGuideItem::DoGuide() {
  auto self = shared_from_this();
  GuideManager& manager = GuideManager::Instance();
  TimeOutCall = [] { GuideManager::Instance().OnFindTargetTimeOut(); };
  while (true) {
    co_await FindTarget({});
    // A stopped step ends here; searching again would end at once, over and over.
    if (StopSearch) co_return;
    if (TargetObject) break;
  }
  engine::GameObject* target = TargetObject.get();
  if (target->GetComponent<GuideEventListener>() == nullptr) target->AddComponent<GuideEventListener>();
  target->SendMessage("OnGuideTargetConfirm", {}, engine::SendMessageOptions::DontRequireReceiver);
  manager.DisableOtherColliders({target});
  if (GuideUI* ui = manager.GetGuideUI(0)) manager.ShowGuideUI(ui->GenerateGuideUI(self));
}

void ClickGuideItem::StopGuide() {
  GuideItem::StopGuide();
  if (engine::GameObject* target = TargetObject.get()) {
    for (GuideEventListener* listener : target->GetComponents<GuideEventListener>()) engine::Object::Destroy(listener);
  }
}

}  // namespace Guide
