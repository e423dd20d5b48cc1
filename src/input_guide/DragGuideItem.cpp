/*
 * Runs the drag step as a coroutine: FindTarget polls for both objects, then DoGuide limits touch
 * to them, shows the frame and puts a listener on the second. StopGuide removes that listener
 * again.
 */
#include "input_guide/DragGuideItem.h"

#include "input_guide/GuideEventListener.h"
#include "input_guide/GuideManager.h"
#include "input_guide/GuideUI.h"

namespace Guide {

void DragGuideItem::Parse(const GuideJsonItem& record) {
  Type = record.type;
  From = record.from;
  To = record.to;
  TipString = record.tipStr;
}

engine::Routine DragGuideItem::FindTarget(Vantor::Callback<> found) {
  // Holding a shared pointer keeps the step alive while the coroutine is suspended.
  auto self = shared_from_this();
  FromObj = engine::GameObject::Find(From);
  while (!FromObj && !StopSearch) {
    co_await engine::WaitForSecondsRealtime(0.1f);
    FromObj = engine::GameObject::Find(From);
  }
  ToObj = engine::GameObject::Find(To);
  while (!ToObj && !StopSearch) {
    co_await engine::WaitForSecondsRealtime(0.1f);
    ToObj = engine::GameObject::Find(To);
  }
  // The callback also runs after a stopped search, so it does not prove that both objects were
  // found.
  if (found) found();
}

void DragGuideItem::StopGuide() {
  GuideItem::StopGuide();
  if (engine::GameObject* to = ToObj.get()) {
    // Listeners belonging to another step stay on the object.
    for (GuideEventListener* listener : to->GetComponents<GuideEventListener>())
      if (listener->Guide.get() == this) engine::Object::Destroy(listener);
  }
}

engine::Routine DragGuideItem::DoGuide() {
  auto self = shared_from_this();
  co_await FindTarget({});
  // FromObj was found before the wait for ToObj, so both are tested again here.
  if (StopSearch || !FromObj || !ToObj) co_return;
  GuideManager& manager = GuideManager::Instance();
  manager.DisableOtherColliders({FromObj.get(), ToObj.get()});
  if (GuideUI* ui = manager.GetGuideUI(1)) manager.ShowGuideUI(ui->GenerateGuideUI(self));
  engine::GameObject* to = ToObj.get();
  if (to != nullptr && to->GetComponent<GuideEventListener>() == nullptr) {
    auto* listener = to->AddComponent<GuideEventListener>();
    listener->Type = 1;
    listener->Guide = std::static_pointer_cast<DragGuideItem>(self);
  }
}

}  // namespace Guide
