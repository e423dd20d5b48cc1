#pragma once
// MD5 digests as the bundle records carry them: 32 upper-case hexadecimal digits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Vantor {

class MD5Hash {
 public:
  // A digest fed in pieces, in order; Hex ends it. Empty hex when MD5 is not available.
  class Running {
   public:
    Running();
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    void Update(const void* data, size_t size);
    std::string Hex();

   private:
    void* ctx_;  // the library's context; null once a step failed
  };

  // The digest of the file's bytes; none (with the reason in error) when it cannot be read.
  static std::optional<std::string> ComputeFile(const std::string& path, std::string* error = nullptr);
  static std::string ComputeBytes(std::span<const uint8_t> bytes);
};

}  // namespace Vantor
