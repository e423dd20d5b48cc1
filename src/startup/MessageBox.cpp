/*
 * Runs a modal box from its saved references: Start launches the countdown, clicks arrive as named
 * messages, and Close takes the box out of UICommon before destroying its object. The countdown
 * coroutine and Close share timerSeconds, so setting it to zero is what ends the loop. Observers
 * reach the buttons through ShownButtons, which fixes the numbering for labels and presses alike.
 */
#include "startup/MessageBox.h"

#include <cstdio>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILabel.h"
#include "startup/MessageBoxButton.h"
#include "startup/UICommon.h"

void MessageBox::Close() {
  timerSeconds = 0;
  UICommon::RemoveMessageBox(this);
  engine::Object::Destroy(gameObject());
}

void MessageBox::OnMaskClick() {
  if (outSideClosed) Close();
}

// Start looks at this value once, so a call after Start launches no countdown; it only changes the
// rest of one already running.
void MessageBox::StartTimer(int seconds) { timerSeconds = seconds; }

std::string MessageBox::text() const {
  const engine::UILabel* label = titleLabel.get();
  return label != nullptr ? label->text() : std::string();
}

// Indexes count showing buttons, not fields: with button1 hidden, button2 has index 0. button3 is
// not listed.
std::vector<MessageBoxButton*> MessageBox::ShownButtons() const {
  std::vector<MessageBoxButton*> shown;
  for (const engine::Ref<MessageBoxButton>& ref : {button1, button2}) {
    MessageBoxButton* button = ref.get();
    if (button != nullptr && button->gameObject()->activeInHierarchy()) shown.push_back(button);
  }
  return shown;
}

std::vector<std::string> MessageBox::ButtonLabels() const {
  std::vector<std::string> labels;
  for (MessageBoxButton* button : ShownButtons()) labels.push_back(button->text());
  return labels;
}

bool MessageBox::PressButton(size_t index) {
  const std::vector<MessageBoxButton*> shown = ShownButtons();
  if (index >= shown.size()) return false;
  // The click may close this box, so nothing of it is touched afterwards. The result says that the
  // button was there, not that it had a callback.
  shown[index]->OnClick();
  return true;
}

// 90061 seconds give 1 day, 1 hour, 1 minute and 1 second: "1.01:01:01". Negative counts show as
// "00:00:00".
std::string MessageBox::FormatTime(int seconds) {
  if (seconds < 0) seconds = 0;
  const int days = seconds / 86400;
  const int hours = seconds / 3600 % 24;
  const int minutes = seconds / 60 % 60;
  const int secs = seconds % 60;
  char text[32];
  if (days > 0) {
    std::snprintf(text, sizeof text, "%d.%02d:%02d:%02d", days, hours, minutes, secs);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, secs);
  }
  return text;
}

void MessageBox::Start() {
  if (timerSeconds > 0 && timerLabel) {
    timerLabel->gameObject()->SetActive(true);
    StartCoroutine(Countdown());
  }
}

engine::Routine MessageBox::Countdown() {
  while (timerSeconds > 0) {
    // Shown before counting down: from 3 the label reads 3, 2, 1 and is hidden a second after the
    // 1. The reference is asked again each round because the label may go away during the wait.
    if (engine::UILabel* label = timerLabel.get()) label->SetText(FormatTime(timerSeconds));
    --timerSeconds;
    co_await engine::WaitForSeconds{1.0f};
  }
  // Running out only hides the countdown: the box stays until a button or the mask closes it.
  if (engine::UILabel* label = timerLabel.get()) label->gameObject()->SetActive(false);
}

bool MessageBox::ReceiveMessage(std::string_view method, const engine::MessageArg& /*arg*/) {
  if (method == "Close") {
    Close();
    return true;
  }
  if (method == "OnMaskClick") {
    OnMaskClick();
    return true;
  }
  return false;
}

void MessageBox::ReadSavedFields(const engine::SavedFields& fields) {
  titleLabel = fields.GetComponent<engine::UILabel>("titleLabel");
  timerLabel = fields.GetComponent<engine::UILabel>("timerLabel");
  button1 = fields.GetComponent<MessageBoxButton>("button1");
  button2 = fields.GetComponent<MessageBoxButton>("button2");
  button3 = fields.GetComponent<MessageBoxButton>("button3");
  uiCamera = fields.GetComponent<engine::Camera>("uiCamera");
  outSideClosed = fields.GetBool("outSideClosed", outSideClosed);
  timerSeconds = fields.GetInt("timerSeconds", timerSeconds);
}
