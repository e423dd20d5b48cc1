/*
 * Decodes escapes and checks or lowers letter case. The case checks walk whole code points, while
 * the replacing and lowering work on bytes, which UTF-8 permits for ASCII characters.
 */
#include "foundation/StringExtension.h"

#include "engine/text/UnicodeCase.h"
#include "engine/text/Utf8.h"

namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, char to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t found = text.find(from, pos);
    if (found == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, found - pos));
    out.push_back(to);
    // The searched text must not be empty, or pos would never advance.
    pos = found + from.size();
  }
  return out;
}

template <class Test>
bool NoCodePoint(std::string_view text, Test test) {
  size_t pos = 0;
  while (pos < text.size()) {
    // Decode moves pos past the character it reads, which is what ends the loop.
    if (test(static_cast<int32_t>(engine::Utf8::Decode(text, pos)))) return false;
  }
  return true;
}

}  // namespace

std::string StringExtension::DecodeSlashChar(std::string_view text) {
  return ReplaceAll(ReplaceAll(text, "\\n", '\n'), "\\t", '\t');
}

// Text without letters, the empty text included, passes both this and IsUpper.
bool StringExtension::IsLower(std::string_view text) { return NoCodePoint(text, engine::IsUpperLetter); }

bool StringExtension::IsUpper(std::string_view text) { return NoCodePoint(text, engine::IsLowerLetter); }

std::string StringExtension::ToLowerFast(std::string text) {
  if (IsLower(text)) return text;
  for (char& c : text) {
    // Bytes of multi-byte characters are all above 0x7F, so they never match.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}
