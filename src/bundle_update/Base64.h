#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding) for the remote manifest of the directory answer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vantor {

class Base64 {
 public:
  // What one decode may produce; a directory answer carries a few hundred kilobytes at most.
  static constexpr size_t kDefaultMaxBytes = 64u << 20;

  static std::string Encode(std::span<const uint8_t> bytes);
  // None for anything but whole padded groups of the standard alphabet. ASCII blanks and line breaks
  // between characters are skipped, as wrapped Base64 carries them; "=" may stand only at the very
  // end. Output over maxBytes is refused before anything is allocated.
  static std::optional<std::vector<uint8_t>> Decode(std::string_view text, size_t maxBytes = kDefaultMaxBytes);
};

}  // namespace Vantor
