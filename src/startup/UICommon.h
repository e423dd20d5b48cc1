#pragma once
// The shell's dialogs and toasts before the scripts run: makes message boxes and toasts from their
// templates, keeps the open boxes stacked in front of each other, and tells observers (the player,
// tests) what is shown and closed.
//
// Templates, found by name in the bundles:
// - "MessageBox.prefab": a root carrying MessageBox and, in its hierarchy, a camera (its depth orders
//   the stacked boxes); MessageBox's fields name the title and timer labels and the two buttons. A
//   mask widget with a collider carries a UIButton whose onClick names MessageBox's "OnMaskClick".
//   Each button object carries MessageBoxButton (its "label" field names the button's label) and a
//   widget with a collider; the click the UI camera sends to it reaches MessageBoxButton directly, so
//   no UIButton entry may name it as well (it would be pressed twice).
// - "ToastUI.prefab": a root carrying ToastUI with its label and a TweenScale that plays the appearing
//   animation and names ToastUI's "TweenReverse" in its onFinished list.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "startup/MessageBoxButton.h"

class MessageBox;
class ToastUI;

// What observers of the shell's UI are told.
struct ShellUIEvent {
  enum class Kind : uint8_t { MessageBoxShown, MessageBoxClosed, ToastShown };
  Kind kind = Kind::MessageBoxShown;
  engine::Ref<MessageBox> box;  // none for toasts; still alive while a close is reported
  std::string text;
  std::vector<std::string> buttons;  // labels of the showing buttons, the indices of MessageBox::PressButton
};

class UICommon {
 public:
  static inline engine::Vector3 leftButtonPosition{-240.0f, -156.0f, 0.0f};
  static inline engine::Vector3 rightButtonPosition{240.0f, -156.0f, 0.0f};
  static inline engine::Vector3 singleButtonPosition{0.0f, -156.0f, 0.0f};
  // The open boxes, oldest first. Survives scene loads; the boxes themselves do not.
  static inline std::vector<engine::Ref<MessageBox>> messageBoxes;
  static inline float startZ = 0.0f;
  static inline float zStep = 10.0f;
  static inline int baseDepth = 100;
  static inline float nextZ = 0.0f;
  static inline int nextDepth = 100;

  // A box with the text and one button, or two when secondText is given. `flag` has no effect (the
  // template's outSideClosed decides about outside clicks). timerSeconds > 0 adds a countdown. Null
  // (logged) when the template cannot be made.
  static MessageBox* ShowMessageBox(const std::string& text, const std::string& firstText,
                                    MessageBoxCallback firstCallback,
                                    const std::optional<std::string>& secondText = std::nullopt,
                                    MessageBoxCallback secondCallback = {}, bool flag = false, int timerSeconds = 0);
  // Removes the box and every box above it from the stack; those above are destroyed, the box is not.
  static void RemoveMessageBox(MessageBox* box);
  // A toast with the text; null (logged) when the template cannot be made.
  static ToastUI* ShowToast(const std::string& text);
  // Asks whether to leave the game: "yes" quits, "no" closes the box.
  static void AskQuitGame();

  using Listener = std::function<void(const ShellUIEvent& event)>;
  // Listeners run in the order added; one may add or remove listeners or press buttons while it runs.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  // Empties the stack and resets the counters (tests).
  static void ResetForTests();

 private:
  static void Push(MessageBox* box);
  static void Notify(const ShellUIEvent& event);
  static void NotifyBox(ShellUIEvent::Kind kind, MessageBox* box);
};
