#include "startup/ToastUI.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UILabel.h"

void ToastUI::TweenReverse() {
  engine::TweenScale* tween = tweenScale.get();
  if (tween == nullptr) {
    engine::Object::Destroy(gameObject());
    return;
  }
  // The appearing run named this method in the same list: replaced, so the shrinking run's end only
  // destroys the toast instead of starting it over.
  tween->onFinished.clear();
  engine::Ref<engine::GameObject> self(gameObject());
  tween->onFinished.emplace_back([self] {
    if (engine::GameObject* go = self.get()) engine::Object::Destroy(go);
  });
  tween->delay = kStayDelay;
  tween->PlayReverse();
}

bool ToastUI::ReceiveMessage(std::string_view method, const engine::MessageArg& /*arg*/) {
  if (method != "TweenReverse") return false;
  TweenReverse();
  return true;
}

void ToastUI::ReadSavedFields(const engine::SavedFields& fields) {
  uiCamera = fields.GetComponent<engine::Camera>("uiCamera");
  label = fields.GetComponent<engine::UILabel>("label");
  tweenScale = fields.GetComponent<engine::TweenScale>("tweenScale");
}
