/*
 * Stands in for the graphical dialogs on a terminal: it prints shell UI events and presses message
 * box buttons. Events arrive through a UICommon listener, while answers are given only in Poll,
 * once per frame. With a user present, Poll reads typed button numbers; otherwise it presses the
 * first button of each waiting box. Both ways end in Press, which remembers the dialog whose
 * button made the game quit, for QuitDialog to report.
 */
#include "app/ShellConsole.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <utility>

#include "engine/io/Application.h"
#include "startup/MessageBox.h"
#include "startup/UICommon.h"

ShellConsole::ShellConsole(std::FILE* out, int input, bool interactive)
    : out_(out), input_(input), interactive_(interactive) {
  listener_ = UICommon::AddListener([this](const ShellUIEvent& event) { OnEvent(event); });
}

// The listener holds a bare `this`, so it must not outlive the console.
ShellConsole::~ShellConsole() { UICommon::RemoveListener(listener_); }

void ShellConsole::Print(const char* format, ...) {
  if (beforeOutput_) beforeOutput_();
  va_list args;
  va_start(args, format);
  std::vfprintf(out_, format, args);
  va_end(args);
  std::fflush(out_);
}

void ShellConsole::OnEvent(const ShellUIEvent& event) {
  switch (event.kind) {
    case ShellUIEvent::Kind::MessageBoxShown:
      Print("[dialog] %s\n", event.text.c_str());
      for (size_t i = 0; i < event.buttons.size(); ++i) Print("  %zu) %s\n", i + 1, event.buttons[i].c_str());
      if (interactive_) {
        Print("  (type a button's number and Enter)\n");
      } else {
        // Pressed later: the code that shows the box may still be using it.
        unanswered_.push_back(event.box);
      }
      break;
    case ShellUIEvent::Kind::MessageBoxClosed:
      Print("[dialog closed] %s\n", event.text.c_str());
      break;
    case ShellUIEvent::Kind::ToastShown:
      Print("[toast] %s\n", event.text.c_str());
      break;
  }
}

bool ShellConsole::Press(MessageBox& box, size_t index) {
  const bool quitBefore = engine::Application::IsQuitRequested();
  // Copied beforehand, since pressing may close the box.
  const std::string text = box.text();
  const bool pressed = box.PressButton(index);
  // Only a press that turned the quit request on is recorded, not one made when quitting was
  // already under way.
  if (pressed && !quitBefore && engine::Application::IsQuitRequested()) quitPressed_ = text;
  return pressed;
}

std::optional<std::string> ShellConsole::QuitDialog() const {
  // A box that led to the quit through another one (leaving asks first) stays open beneath it.
  for (const engine::Ref<MessageBox>& ref : UICommon::messageBoxes) {
    if (const MessageBox* box = ref.get()) return box->text();
  }
  return quitPressed_;
}

// Searches from the end of the list, so the last live box gets the answer; empty references are
// passed over.
MessageBox* ShellConsole::TopBox() {
  for (auto it = UICommon::messageBoxes.rbegin(); it != UICommon::messageBoxes.rend(); ++it) {
    if (MessageBox* box = it->get()) return box;
  }
  return nullptr;
}

void ShellConsole::Poll() {
  if (interactive_) {
    ReadInput();
    return;
  }
  // Answering may show further boxes; those wait for the next frame.
  std::vector<engine::Ref<MessageBox>> boxes = std::move(unanswered_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  unanswered_.clear();
  for (const engine::Ref<MessageBox>& ref : boxes) {
    MessageBox* box = ref.get();
    // The box may have been destroyed since it was queued.
    if (box == nullptr) continue;
    const std::vector<std::string> labels = box->ButtonLabels();
    if (labels.empty()) continue;
    Print("[dialog] no terminal: answering \"%s\"\n", labels.front().c_str());
    Press(*box, 0);
  }
}

void ShellConsole::ReadInput() {
  while (!inputClosed_) {
    pollfd fd{input_, POLLIN, 0};
    // A timeout of zero keeps the frame loop from ever waiting for the user.
    const int ready = ::poll(&fd, 1, 0);
    if (ready <= 0 || (fd.revents & (POLLIN | POLLHUP)) == 0) break;
    char buffer[256];
    const ssize_t got = ::read(input_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // End of input or a read error stops further reading for good; complete lines already
      // received are still answered below.
      inputClosed_ = true;
      break;
    }
    pending_.append(buffer, static_cast<size_t>(got));
  }
  // An unfinished line stays in pending_ until a later frame brings its end.
  for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    Answer(line);
  }
}

// Accepts a number with blanks around it: "2" or "2\r" presses the button at index 1, while "2x"
// only brings the hint. An empty line is ignored silently.
void ShellConsole::Answer(const std::string& line) {
  char* rest = nullptr;
  const long number = std::strtol(line.c_str(), &rest, 10);
  const bool blank = rest == line.c_str();
  while (rest != nullptr && (*rest == ' ' || *rest == '\t' || *rest == '\r')) ++rest;
  if (blank || rest == nullptr || *rest != '\0') {
    if (!line.empty()) Print("[dialog] type a button's number\n");
    return;
  }
  MessageBox* box = TopBox();
  if (box == nullptr) {
    Print("[dialog] no dialog is open\n");
  } else if (number < 1 || !Press(*box, static_cast<size_t>(number - 1))) {
    Print("[dialog] this dialog has no button %ld\n", number);
  }
}
