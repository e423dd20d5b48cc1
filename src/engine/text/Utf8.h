#pragma once
// UTF-8 <-> UTF-16 conversion with explicit lengths, so texts holding U+0000 survive intact.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class Utf8 {
 public:
  // Malformed sequences become U+FFFD, one per offending byte.
  static std::u16string ToUtf16(std::string_view text);
  // Unpaired surrogates have no UTF-8 form and become U+FFFD.
  static std::string FromUtf16(std::u16string_view text);

  // Reads one code point at pos and moves pos past it; U+FFFD for a malformed byte.
  // pos must be below text.size().
  static char32_t Decode(std::string_view text, size_t& pos);
  static void Append(std::string& out, char32_t codePoint);
};

}  // namespace engine
