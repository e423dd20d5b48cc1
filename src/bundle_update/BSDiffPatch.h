#pragma once
// Applies BSDIFF40 binary patches (bsdiff 4.0 format: bzip2 control, diff and extra blocks) to bundle files.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vantor {

class BSDiffPatch {
 public:
  static constexpr int64_t kDefaultMaxNewSize = int64_t{2} << 30;

  // Upper bound on the new size a patch may declare; a larger one is refused before anything is allocated.
  static void SetMaxNewSize(int64_t bytes);
  static int64_t MaxNewSize();

  // Applies the patch file to oldPath and writes newPath. The new file is renamed into place only when the whole
  // patch applied; otherwise newPath is untouched and error says why ("Corrupt patch." for inconsistent data).
  static bool Apply(const std::string& oldPath, const std::string& patchPath, const std::string& newPath,
                    std::string* error = nullptr);

  // The format's 8-byte integer: 63-bit little-endian magnitude, sign in the top bit of byte 7.
  static int64_t ReadOfftin(const uint8_t* buffer, size_t offset);
};

}  // namespace Vantor
