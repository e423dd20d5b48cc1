#pragma once
// String helpers that the scripts call as methods of strings (texts are UTF-8).
#include <string>
#include <string_view>

class StringExtension {
 public:
  // Every backslash followed by "n" becomes a line feed, then every backslash followed by "t" a tab.
  static std::string DecodeSlashChar(std::string_view text);

  // No character of the text is an upper-case letter (by the full Unicode tables).
  static bool IsLower(std::string_view text);
  // No character of the text is a lower-case letter.
  static bool IsUpper(std::string_view text);

  // The text unchanged when IsLower; otherwise a copy with only "A" to "Z" lowered
  // (other capitals, accented ones included, stay as they are).
  static std::string ToLowerFast(std::string text);
};
