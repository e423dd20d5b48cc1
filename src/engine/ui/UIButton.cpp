/*
 * Keeps a list of enabled buttons and runs a button's delegates when its object receives
 * "OnClick". Enabling and disabling maintain the list, while current_ marks the button being run.
 */
#include "engine/ui/UIButton.h"

#include <algorithm>

#include "engine/assets/SavedFields.h"

namespace engine {
namespace {

std::vector<UIButton*>& Enabled() {
  static std::vector<UIButton*> buttons;
  return buttons;
}

}  // namespace

UIButton::~UIButton() {
  if (registered_) std::erase(Enabled(), this);
  if (current_ == this) current_ = nullptr;
}

const std::vector<UIButton*>& UIButton::All() { return Enabled(); }

void UIButton::OnClick() {
  if (!isActiveAndEnabled() || !isEnabled_) return;
  // Saved and restored so that a click triggered from inside a delegate leaves the outer button
  // current again afterwards.
  UIButton* previous = current_;
  current_ = this;
  UIEventDelegate::Execute(onClick);
  current_ = previous;
}

bool UIButton::ReceiveMessage(std::string_view method, const MessageArg& /*arg*/) {
  if (method != "OnClick") return false;
  OnClick();
  return true;
}

void UIButton::OnEnable() {
  // The flag keeps a repeated enable from listing the button twice.
  if (!registered_) {
    Enabled().push_back(this);
    registered_ = true;
  }
}

void UIButton::OnDisable() {
  if (registered_) {
    std::erase(Enabled(), this);
    registered_ = false;
  }
}

void UIButton::ReadSavedFields(const SavedFields& fields) {
  isEnabled_ = fields.GetBool("isEnabled", isEnabled_);
  // Without the field the existing list is kept.
  if (fields.Has("onClick")) onClick = UIEventDelegate::ReadList(fields, "onClick");
}

}  // namespace engine
