/*
 * Links a click to a stored callback: SetData fills label and callback, and ReceiveMessage turns
 * the "OnClick" message into the call.
 */
#include "startup/MessageBoxButton.h"

#include "engine/assets/SavedFields.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "startup/MessageBox.h"

// The text lives only in the label, so without one it is dropped and text() stays empty; the
// callback is replaced either way. An empty callback makes clicks do nothing.
void MessageBoxButton::SetData(const std::string& text, MessageBoxCallback onClick) {
  if (engine::UILabel* l = label.get()) l->SetText(text);
  callback = std::move(onClick);
}

void MessageBoxButton::OnClick() {
  if (!callback) return;
  // A copy: the callback may give this button new data or close the box while it runs.
  const MessageBoxCallback run = callback;
  // The box is null when the reference is empty, so callbacks must allow for that.
  run(messageBox.get());
}

std::string MessageBoxButton::text() const {
  const engine::UILabel* l = label.get();
  return l != nullptr ? l->text() : std::string();
}

bool MessageBoxButton::ReceiveMessage(std::string_view method, const engine::MessageArg& /*arg*/) {
  if (method != "OnClick") return false;
  OnClick();
  return true;
}

void MessageBoxButton::ReadSavedFields(const engine::SavedFields& fields) {
  label = fields.GetComponent<engine::UILabel>("label");
  sprite = fields.GetComponent<engine::UISprite>("sprite");
  messageBox = fields.GetComponent<MessageBox>("messageBox");
}
