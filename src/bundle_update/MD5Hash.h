#pragma once
// MD5 digests as the bundle records carry them: 32 upper-case hexadecimal digits.
#include <cstddef>
#include <cstdint>
#include <memory>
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

  // A Running digest fed on a thread of its own, so a writer that hashes what it writes does not wait for
  // the digest: Update copies the piece and returns (it waits only while a few pieces are still queued);
  // Hex waits for every piece. Without a thread to start it digests on the caller's thread.
  class Background {
   public:
    Background();
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    void Update(const void* data, size_t size);
    std::string Hex();

   private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
  };

  // The digest of the file's bytes; none (with the reason in error) when it cannot be read.
  static std::optional<std::string> ComputeFile(const std::string& path, std::string* error = nullptr);
  static std::string ComputeBytes(std::span<const uint8_t> bytes);
};

}  // namespace Vantor
