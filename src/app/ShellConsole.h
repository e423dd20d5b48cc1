#pragma once
// The shell's dialogs and toasts on the terminal: each dialog is printed with its numbered buttons and is
// answered by a number typed on the input, or, without a terminal, by its first button in the next frame.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

class MessageBox;
struct ShellUIEvent;

class ShellConsole {
 public:
  // `input` is read without blocking when `interactive`; otherwise it is not read at all.
  ShellConsole(std::FILE* out, int input, bool interactive);
  ~ShellConsole();
  ShellConsole(const ShellConsole&) = delete;
  ShellConsole& operator=(const ShellConsole&) = delete;

  // Once per frame, outside the frame's events: applies the answers typed so far, or the automatic ones.
  void Poll();
  // Runs before each thing printed (the player clears its live progress line there).
  void SetBeforeOutput(std::function<void()> hook) { beforeOutput_ = std::move(hook); }
  // Once the game asked to quit: the text of the dialog the quit came from (the oldest dialog still open,
  // or the one whose button asked for it); none when no dialog had a part in it.
  std::optional<std::string> QuitDialog() const;

 private:
  void OnEvent(const ShellUIEvent& event);
  void ReadInput();
  void Answer(const std::string& line);
  // Presses the button and notes the dialog when the press asks the game to quit.
  bool Press(MessageBox& box, size_t index);
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  static MessageBox* TopBox();

  std::FILE* out_;
  int input_;
  bool interactive_;
  bool inputClosed_ = false;
  int listener_ = 0;
  std::string pending_;                                // typed text without its line end yet
  std::vector<engine::Ref<MessageBox>> unanswered_;   // boxes the next Poll answers by itself
  std::function<void()> beforeOutput_;
  std::optional<std::string> quitPressed_;  // the text of the box whose button asked to quit
};
