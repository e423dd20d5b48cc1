#pragma once
// One button of the shell's message box: shows its text and calls its callback with the box when clicked.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine

class MessageBox;

// Receives the box the clicked button belongs to; a callback that wants the box gone calls Close itself.
using MessageBoxCallback = std::function<void(MessageBox* box)>;

class MessageBoxButton : public engine::Behaviour {
 public:
  MessageBoxButton() = default;
  ~MessageBoxButton() override = default;

  engine::Ref<engine::UILabel> label;
  engine::Ref<engine::UISprite> sprite;
  engine::Ref<MessageBox> messageBox;  // the owning box
  MessageBoxCallback callback;

  void SetData(const std::string& text, MessageBoxCallback onClick);
  // Calls the callback with the owning box when one is set.
  void OnClick();

  // The label's text (empty without a label).
  std::string text() const;

  // Answers "OnClick": the click the UI camera sends to the button's object, or a delegate naming it.
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;
  // Fields: "label", "sprite" and "messageBox" (references).
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
