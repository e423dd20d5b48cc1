#pragma once
// LZMA-alone decoding (13-byte header, then the raw stream) with caps on what a file can make us allocate.
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Vantor {

class lzma {
 public:
  // Results of the decode calls; anything but kSuccess comes with an error text.
  static constexpr int kSuccess = 1;
  static constexpr int kIoError = -1;        // missing or unreadable source, unwritable destination
  static constexpr int kBadHeader = -2;      // short header or impossible properties
  static constexpr int kLimitExceeded = -3;  // output size or decoder memory over the limits
  static constexpr int kCorruptData = -4;    // truncated or damaged stream

  static constexpr uint64_t kUnknownSize = UINT64_MAX;  // the header's "-1"

  struct Limits {
    uint64_t maxOutputSize = 2ull << 30;  // bytes of decoded data
    uint64_t memoryLimit = 256ull << 20;  // decoder memory, dominated by the dictionary
  };
  static void SetLimits(const Limits& limits);
  static Limits GetLimits();

  // Serialises decodes: the decode job holds it around each call.
  static std::mutex LockObj;

  // Decodes the file source into dest; dest is replaced only when the whole stream decoded. maxOutput,
  // when not 0, is the cap that applies to this file, below the global one: a header that declares
  // more is refused at once, and a stream that decodes to more is cut there.
  // digest, when given, receives the MD5 of the decoded bytes (upper-case hex), taken as they are written.
  static int LzmaUtilDecode(const std::string& source, const std::string& dest, std::string* error = nullptr,
                            uint64_t maxOutput = 0, std::string* digest = nullptr);
  static int DecodeBytes(std::span<const uint8_t> source, const std::string& dest, std::string* error = nullptr,
                         uint64_t maxOutput = 0, std::string* digest = nullptr);
  // out holds the decoded data on success and is left empty on failure.
  static int DecodeBytes(std::span<const uint8_t> source, std::vector<uint8_t>& out, std::string* error = nullptr,
                         uint64_t maxOutput = 0);
};

}  // namespace Vantor
