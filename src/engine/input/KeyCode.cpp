#include "engine/input/KeyCode.h"

#include <array>
#include <string>

namespace engine {
namespace {

struct Named {
  KeyCode key;
  std::string_view name;
};

constexpr Named kNamed[] = {
    {KeyCode::Backspace, "backspace"}, {KeyCode::Tab, "tab"}, {KeyCode::Return, "return"},
    {KeyCode::Escape, "escape"}, {KeyCode::Space, "space"}, {KeyCode::Quote, "'"}, {KeyCode::Comma, ","},
    {KeyCode::Minus, "-"}, {KeyCode::Period, "."}, {KeyCode::Slash, "/"}, {KeyCode::Semicolon, ";"},
    {KeyCode::Equals, "="}, {KeyCode::LeftBracket, "["}, {KeyCode::Backslash, "\\"},
    {KeyCode::RightBracket, "]"}, {KeyCode::BackQuote, "`"}, {KeyCode::Delete, "delete"},
    {KeyCode::KeypadPeriod, "[.]"}, {KeyCode::KeypadDivide, "[/]"}, {KeyCode::KeypadMultiply, "[*]"},
    {KeyCode::KeypadMinus, "[-]"}, {KeyCode::KeypadPlus, "[+]"}, {KeyCode::KeypadEnter, "enter"},
    {KeyCode::KeypadEquals, "[=]"}, {KeyCode::UpArrow, "up"}, {KeyCode::DownArrow, "down"},
    {KeyCode::RightArrow, "right"}, {KeyCode::LeftArrow, "left"}, {KeyCode::Insert, "insert"},
    {KeyCode::Home, "home"}, {KeyCode::End, "end"}, {KeyCode::PageUp, "page up"},
    {KeyCode::PageDown, "page down"}, {KeyCode::Numlock, "numlock"}, {KeyCode::CapsLock, "caps lock"},
    {KeyCode::ScrollLock, "scroll lock"}, {KeyCode::RightShift, "right shift"},
    {KeyCode::LeftShift, "left shift"}, {KeyCode::RightControl, "right ctrl"},
    {KeyCode::LeftControl, "left ctrl"}, {KeyCode::RightAlt, "right alt"}, {KeyCode::LeftAlt, "left alt"},
    {KeyCode::RightCommand, "right cmd"}, {KeyCode::LeftCommand, "left cmd"}, {KeyCode::Menu, "menu"},
    {KeyCode::Pause, "pause"}, {KeyCode::Print, "print"},
};

// Names by key code; the letters, digits, keypad digits and function keys are made from their ranges.
const std::array<std::string, kKeyCodeCount>& Names() {
  static const auto* names = [] {
    auto* n = new std::array<std::string, kKeyCodeCount>();
    for (const Named& e : kNamed) (*n)[static_cast<size_t>(e.key)] = std::string(e.name);
    for (int i = 0; i < 10; ++i) {
      (*n)[static_cast<size_t>(KeyCode::Alpha0) + i] = std::string(1, static_cast<char>('0' + i));
      (*n)[static_cast<size_t>(KeyCode::Keypad0) + i] = "[" + std::string(1, static_cast<char>('0' + i)) + "]";
    }
    for (int i = 0; i < 26; ++i) (*n)[static_cast<size_t>(KeyCode::A) + i] = std::string(1, static_cast<char>('a' + i));
    for (int i = 0; i < 15; ++i) (*n)[static_cast<size_t>(KeyCode::F1) + i] = "f" + std::to_string(i + 1);
    return n;
  }();
  return *names;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

bool IsKeyCode(int value) {
  return value > 0 && value < kKeyCodeCount && !Names()[static_cast<size_t>(value)].empty();
}

bool KeyCodeFromName(std::string_view name, KeyCode& out) {
  if (name.empty()) return false;
  const auto& names = Names();
  for (size_t i = 1; i < names.size(); ++i) {
    if (!names[i].empty() && SameFolded(names[i], name)) {
      out = static_cast<KeyCode>(i);
      return true;
    }
  }
  return false;
}

std::string_view KeyCodeName(KeyCode key) {
  const int value = static_cast<int>(key);
  return IsKeyCode(value) ? std::string_view(Names()[static_cast<size_t>(value)]) : std::string_view();
}

}  // namespace engine
