#pragma once
// MD5 digests as the bundle records carry them: 32 upper-case hexadecimal digits.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Vantor {

class MD5Hash {
 public:
  // The digest of the file's bytes; none (with the reason in error) when it cannot be read.
  static std::optional<std::string> ComputeFile(const std::string& path, std::string* error = nullptr);
  static std::string ComputeBytes(std::span<const uint8_t> bytes);
};

}  // namespace Vantor
