#pragma once
// Applies BSDIFF40 binary patches (bsdiff 4.0 format: bzip2 control, diff and extra blocks) to bundle files.
// The path form is the update's fast path; the stream form works on any streams and throws its failures.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bundle_update/Stream.h"

namespace Vantor {

class BSDiffPatch {
 public:
  static constexpr int64_t kDefaultMaxNewSize = int64_t{2} << 30;
  // Size of the new-data and old-data buffers of the stream form: work goes in pieces of this size.
  static constexpr size_t kBufferSize = 1 << 20;

  // A bad argument, naming the parameter ("count", "openPatchStream", ...).
  class ArgumentError : public std::invalid_argument {
   public:
    ArgumentError(const std::string& message, std::string paramName)
        : std::invalid_argument(message), paramName_(std::move(paramName)) {}
    const std::string& paramName() const { return paramName_; }

   private:
    std::string paramName_;
  };
  // A missing argument.
  class ArgumentNullError : public ArgumentError {
   public:
    explicit ArgumentNullError(const std::string& paramName)
        : ArgumentError("Value cannot be null. (Parameter '" + paramName + "')", paramName) {}
  };
  // A number outside what the call accepts.
  class ArgumentRangeError : public ArgumentError {
   public:
    explicit ArgumentRangeError(const std::string& paramName)
        : ArgumentError("Specified argument was out of the range of valid values. (Parameter '" + paramName + "')",
                        paramName) {}
  };
  // The patch cannot be applied: "Corrupt patch." (with a detail for damaged blocks), or a new size over
  // the limit.
  class InvalidPatchError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };
  // A stream ended before the bytes asked for.
  class EndOfStreamError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Opens a new stream over the patch each time it is called; null when it cannot.
  using PatchStreamOpener = std::function<std::unique_ptr<Stream>()>;

  // Upper bound on the new size a patch may declare; a larger one is refused before anything is allocated.
  static void SetMaxNewSize(int64_t bytes);
  static int64_t MaxNewSize();

  // Applies the patch file to oldPath and writes newPath. The new file is renamed into place only when the whole
  // patch applied; otherwise newPath is untouched and error says why ("Corrupt patch." for inconsistent data).
  // A caller that knows how large the new file may be passes maxNewSize (> 0), a limit below MaxNewSize().
  // digest, when given, receives the MD5 of the new bytes (upper-case hex), taken as they are written.
  static bool Apply(const std::string& oldPath, const std::string& patchPath, const std::string& newPath,
                    std::string* error = nullptr, int64_t maxNewSize = 0, std::string* digest = nullptr);

  // Applies the patch to input (readable and seekable) and writes the new bytes to output, which is not
  // closed. The patch is opened four times: the header, then the control, diff and extra blocks, each
  // read only within its own range. Throws ArgumentNullError ("input", "openPatchStream", "output"),
  // ArgumentError ("Patch stream must be readable.", "Patch stream must be seekable."), InvalidPatchError
  // and EndOfStreamError; what was written before a failure stays in output.
  static void Apply(Stream* input, const PatchStreamOpener& openPatchStream, Stream* output);

  // Exactly count bytes of the stream (count < 0: ArgumentRangeError "count"). The result grows as bytes
  // arrive, so a count larger than the stream fails at its end without being allocated first.
  static std::vector<uint8_t> ReadExactly(Stream* stream, int64_t count);
  // Fills buffer[offset, offset + count) from the stream, reading as often as needed. Argument failures:
  // "stream", "buffer" (null), "offset" (negative or past the buffer), "count" (negative or past the room
  // left); a stream that ends first is an EndOfStreamError.
  static void ReadExactly(Stream* stream, std::vector<uint8_t>* buffer, int64_t offset, int64_t count);

  // The format's 8-byte integer: 63-bit little-endian magnitude, sign in the top bit of byte 7.
  static int64_t ReadOfftin(const uint8_t* buffer, size_t offset);

  // ---- The patch-making side's search, for tools; the update does not use it.
  // a[aStart] - b[bStart] at the first place where the ranges a[aStart..] and b[bStart..] differ; 0 when
  // one range ends first. A start outside its array is an ArgumentRangeError ("aStart", "bStart").
  static int CompareBytes(std::span<const uint8_t> a, int64_t aStart, std::span<const uint8_t> b, int64_t bStart);
  // Length of the common prefix of a[aStart..] and b[bStart..]; starts checked as above.
  static int64_t MatchLength(std::span<const uint8_t> a, int64_t aStart, std::span<const uint8_t> b, int64_t bStart);
  // The longest match of newData[newStart..] among the suffixes of oldData listed by suffixArray[start..end]
  // (sorted, as a suffix sort gives them), found by binary search: its length, and its place in oldData in
  // position. ArgumentRangeError for a range outside the suffix array ("start", "end"), a newStart outside
  // newData ("newStart") or a suffix array entry outside oldData ("suffixArray").
  static int64_t Search(std::span<const int64_t> suffixArray, std::span<const uint8_t> oldData,
                        std::span<const uint8_t> newData, int64_t newStart, int64_t start, int64_t end,
                        int64_t* position);
};

}  // namespace Vantor
