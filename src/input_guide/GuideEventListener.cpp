#include "input_guide/GuideEventListener.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UITools.h"
#include "input_guide/GuideManager.h"
#include "input_guide/InputManager.h"

namespace Guide {

bool GuideEventListener::ReceiveMessage(std::string_view method, const engine::MessageArg& /*arg*/) {
  if (method == "OnClick") {
    OnClick();
    return true;
  }
  if (method == "OnGuideTargetConfirm") {
    OnGuideTargetConfirm();
    return true;
  }
  return false;
}

void GuideEventListener::OnClick() {
  if (!enabled() || !IsAlive()) return;
  GuideManager& manager = GuideManager::Instance();
  const std::shared_ptr<GuideItem> step = manager.CurrentGuideItem();
  engine::GameObject* clicked = gameObject();
  // Gone before the game hears the click: a guide its handler starts puts a listener of its own here.
  SetEnabled(false);
  engine::Object::Destroy(this);
  if (InputManager* input = InputManager::Instance()) {
    if (step != nullptr) input->SimulateClick(CaculateTargetPos(step->TargetObject.get()));
  }
  // The game's handler may have ended or replaced the guide: a new guide's step is not this click's to end.
  if (manager.CurrentGuideItem() != step) return;
  manager.PostOnNextStep(clicked);
  manager.NextStep();
}

void GuideEventListener::OnGuideTargetConfirm() {
  if (GuideManager::Instance().AutoGuide) StartCoroutine(notifyLater());
}

engine::Routine GuideEventListener::notifyLater() {
  co_await engine::WaitForSeconds(0.5f);
  engine::UICamera::Notify(gameObject(), "OnClick");
}

engine::Vector3 GuideEventListener::CaculateTargetPos(engine::GameObject* target) {
  if (target == nullptr || !target->IsAlive()) return engine::Vector3::zero;
  engine::Camera* camera = engine::UITools::FindCameraForLayer(target->layer());
  if (camera == nullptr) return engine::Vector3::zero;
  engine::Vector3 point = target->transform()->position();
  if (auto* box = target->GetComponent<engine::BoxCollider>())
    point = target->transform()->TransformPoint(box->center());
  return camera->WorldToScreenPoint(point);
}

}  // namespace Guide
