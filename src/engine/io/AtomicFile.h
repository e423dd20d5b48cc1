#pragma once
// Whole-file writes a crash cannot leave half done (temporary file, fsync, rename, folder sync), and whole reads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace engine {

// Outcome of a file operation: ok, or the reason in words.
struct IoResult {
  bool ok = true;
  std::string message;

  static IoResult Ok() { return {}; }
  static IoResult Fail(std::string message) { return {false, std::move(message)}; }
  explicit operator bool() const { return ok; }
};

// The steps of WriteAtomic, in order; a test hook names the one that is to fail.
enum class WriteStage { None, Open, Write, Sync, Rename, DirectorySync };

// A simulated failure: at `stage`; for Write, after `afterBytes` bytes reached the temporary file.
struct WriteFault {
  WriteStage stage = WriteStage::None;
  size_t afterBytes = 0;
};

class AtomicFile {
 public:
  // The target's folder must exist. The new file gets `mode` (less the process umask), whatever the old one had;
  // identity files use 0600. On any failure before the rename the target is untouched and the temporary file
  // removed.
  static IoResult WriteAtomic(const std::string& path, std::span<const uint8_t> bytes, mode_t mode = 0644);
  static IoResult WriteAtomic(const std::string& path, std::string_view bytes, mode_t mode = 0644);

  static IoResult ReadAll(const std::string& path, std::vector<uint8_t>& out);
  static IoResult ReadAll(const std::string& path, std::string& out);

  // Test seam: asked once per WriteAtomic with the target path; the fault it answers is simulated for that
  // write. An empty hook (the default) turns the seam off.
  using FaultHook = std::function<WriteFault(const std::string& path)>;
  static void SetFaultHook(FaultHook hook);
  // True for the temporary-file names WriteAtomic makes (".<name>.tmp.<pid>.<n>"): what a killed process
  // leaves behind when it dies between the write and the rename.
  static bool IsTemporaryName(std::string_view name) { return IsHiddenWorkName(name, ".tmp"); }
  // True for ".<name><marker>.<pid>.<n>", the form of the hidden files writers make beside their target.
  static bool IsHiddenWorkName(std::string_view name, std::string_view marker);
};

}  // namespace engine
