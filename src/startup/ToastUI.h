#pragma once
// A short text that appears, stays a moment, shrinks away and destroys itself.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class TweenScale;
class UILabel;
}  // namespace engine

class ToastUI : public engine::Behaviour {
 public:
  static constexpr float kStayDelay = 1.5f;

  ToastUI() = default;
  ~ToastUI() override = default;

  engine::Ref<engine::Camera> uiCamera;
  engine::Ref<engine::UILabel> label;
  engine::Ref<engine::TweenScale> tweenScale;

  // End of the appearing animation: after the stay delay the scale tween plays backwards, and the toast
  // is destroyed when it ends.
  void TweenReverse();

  // Answers "TweenReverse".
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;
  // Fields: "uiCamera", "label", "tweenScale" (references).
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
