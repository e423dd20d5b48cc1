#pragma once
// The shell's modal message box: a text, one or two buttons and an optional countdown; closes itself
// when its callbacks ask for it or, when the template allows it, on a click outside the box.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Camera;
class UILabel;
}  // namespace engine

class MessageBoxButton;

class MessageBox : public engine::Behaviour {
 public:
  MessageBox() = default;
  ~MessageBox() override = default;

  engine::Ref<engine::UILabel> titleLabel;  // the message text
  engine::Ref<engine::UILabel> timerLabel;  // the countdown
  // The client fills only the first two.
  engine::Ref<MessageBoxButton> button1;
  engine::Ref<MessageBoxButton> button2;
  engine::Ref<MessageBoxButton> button3;
  engine::Ref<engine::Camera> uiCamera;
  bool outSideClosed = false;  // a click outside the box closes it
  int timerSeconds = 0;

  // Stops the countdown, removes the box (and those above it) from the stack and destroys it.
  void Close();
  // The mask's click: closes the box when the template allows it.
  void OnMaskClick();
  // Seconds of the countdown that starts before the box's first frame; 0 or less: none.
  void StartTimer(int seconds);

  // For observers of the shell's dialogs (the player, tests): the message text, the labels of the
  // buttons that show (button 1, then button 2 when its object is active), and a press of one of them.
  std::string text() const;
  std::vector<std::string> ButtonLabels() const;
  // Presses the index-th showing button as a click would; false when there is no such button.
  bool PressButton(size_t index);

  // A count of seconds as a time span: "hh:mm:ss", from one day on "d.hh:mm:ss".
  static std::string FormatTime(int seconds);

  void Start() override;
  // Answers "Close" and "OnMaskClick" (the template binds the mask's click to the latter).
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;
  // Fields: "titleLabel", "timerLabel", "button1", "button2", "button3", "uiCamera" (references),
  // "outSideClosed", "timerSeconds".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  std::vector<MessageBoxButton*> ShownButtons() const;
  engine::Routine Countdown();
};
