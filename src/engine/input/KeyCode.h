#pragma once
// Key codes of the keyboard, with the names scripts and settings use for them ("a", "space", "left shift").
#include <cstdint>
#include <string_view>

namespace engine {

// Printable keys carry their ASCII code (letters in lower case); the others follow from 256.
enum class KeyCode : int32_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Quote = 39,
  Comma = 44,
  Minus = 45,
  Period = 46,
  Slash = 47,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Semicolon = 59,
  Equals = 61,
  LeftBracket = 91,
  Backslash = 92,
  RightBracket = 93,
  BackQuote = 96,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter, KeypadEquals,
  UpArrow, DownArrow, RightArrow, LeftArrow,
  Insert, Home, End, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,
  Numlock, CapsLock, ScrollLock,
  RightShift, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt, RightCommand, LeftCommand,
  Menu, Pause, Print,
};

// One past the highest key code: the size of a table indexed by key code.
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Print) + 1;

// Whether the value is one of the key codes above (None is not a key).
bool IsKeyCode(int value);
// The key of a name, letter case ignored ("A" and "a" are the same key); false for an unknown name.
bool KeyCodeFromName(std::string_view name, KeyCode& out);
// The lower-case name of the key, or empty for None and unknown values.
std::string_view KeyCodeName(KeyCode key);

}  // namespace engine
