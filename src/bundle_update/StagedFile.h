#pragma once
// An output file written under a temporary name beside its target and renamed into place on Commit,
// so the target holds either its old content or the complete new one, never a part.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "bundle_update/MD5Hash.h"

namespace Vantor {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();  // discards the temporary file unless committed
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  bool Open(const std::string& target, std::string* error);
  // Writes all of data (unbuffered: callers hand over large chunks).
  bool Write(const void* data, size_t size, std::string* error);
  // From now on every written byte also goes into an MD5 digest (on a thread of its own, beside the
  // writer), so the new file needs no second read for its check.
  void KeepDigest();
  // The digest of everything written (upper-case hex); empty unless kept, and once taken.
  std::string TakeDigest();
  // Flushes the data to disk (when durable), closes the temporary file and renames it over the target.
  bool Commit(std::string* error);
  void Discard();

  const std::string& TempPath() const { return temp_; }

  // Whether Commit syncs data and directory before and after the rename, so the target survives a power loss
  // too (on by default; command-line tools comparing raw speed with peers that never sync turn it off).
  static void SetDurable(bool durable);

  // Whether a file name is a staging name (target + ".~" + hex digits) that a process killed before its
  // Commit left behind; the decode job stages its bytes under the same form.
  static bool IsStagingName(std::string_view fileName);

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  std::unique_ptr<MD5Hash::Background> digest_;
};

}  // namespace Vantor
