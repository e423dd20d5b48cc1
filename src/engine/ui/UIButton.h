#pragma once
// A clickable widget's object: runs its onClick list when the object receives the "OnClick" message
// (which the UI camera sends to whatever it clicks).
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/UIEventDelegate.h"

namespace engine {

class UIButton : public Behaviour {
 public:
  UIButton() = default;
  ~UIButton() override;

  std::vector<UIEventDelegate> onClick;

  // A disabled button ignores clicks (the component itself must be enabled too).
  bool isEnabled() const { return isEnabled_; }
  void SetIsEnabled(bool enabled) { isEnabled_ = enabled; }

  // The button whose onClick list is running, or null.
  static UIButton* current() { return current_; }
  // Enabled buttons, in the order they were enabled.
  static const std::vector<UIButton*>& All();

  // Runs the onClick list as a click would.
  void OnClick();

  bool ReceiveMessage(std::string_view method, const MessageArg& arg) override;
  void OnEnable() override;
  void OnDisable() override;
  // Fields: "isEnabled", "onClick" (list of {"target": reference, "method": name}).
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  bool isEnabled_ = true;
  bool registered_ = false;
  static inline UIButton* current_ = nullptr;
};

}  // namespace engine
