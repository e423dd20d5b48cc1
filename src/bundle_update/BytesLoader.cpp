/*
 * Gets package files out as plain local files by calling a Java reader class. Each construction
 * first tries to open the process-wide reader, then asks it for one copy, whose path becomes the
 * object's to delete. The reader state is shared by every loader and guarded by one mutex.
 */
#include "bundle_update/BytesLoader.h"

#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/platform/JavaBridge.h"
#include "foundation/Logger.h"
#include "resources/NameRule.h"
#include "resources/ResManager.h"

namespace Vantor {

namespace {

std::mutex readerLock;
// The reader's class once its Open with the activity went through.
std::optional<std::string> reader;

// The error_code overload does not throw on a file system error, which matters because the
// destructor gets here through Dispose. A file that is already gone is not an error.
void RemoveCopy(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) Logger::LogError("Cannot delete " + path + ": " + ec.message());
}

}  // namespace

void BytesLoader::EnsureReader() {
  std::lock_guard<std::mutex> lock(readerLock);
  if (reader) return;
  try {
    const engine::JavaValue activity =
        engine::JavaBridge::GetStaticField(engine::JavaBridge::kPlayerClass, engine::JavaBridge::kCurrentActivityField);
    // reader stays empty here, so the next loader built tries again.
    if (activity.IsNone()) return;
    engine::JavaBridge::CallStatic(kReaderClass, "Open", {activity});
    // Set only after Open returned; an exception skips it.
    reader = kReaderClass;
  } catch (const std::exception& e) {
    // Left unopened, so a later copy tries again.
    Logger::LogWarning(std::string("Cannot open the package reader: ") + e.what());
  }
}

// Takes the non-recursive readerLock itself, so it must not be called with that lock held.
bool BytesLoader::HasReader() {
  std::lock_guard<std::mutex> lock(readerLock);
  return reader.has_value();
}

void BytesLoader::ResetForTests() {
  std::lock_guard<std::mutex> lock(readerLock);
  reader.reset();
}

BytesLoader::BytesLoader(const std::optional<std::string>& path) {
  EnsureReader();
  if (!path) return;
  // "bundles/ui/a.ab" gives "a.ab"; a path without a slash is used whole.
  const size_t slash = path->find_last_of('/');
  const std::string name = slash == std::string::npos ? *path : path->substr(slash + 1);
  // The name becomes a file of the local folder.
  if (!IsSafeResourceName(name)) {
    Logger::LogWarning("Failed to call ReadToFile: " + PrintableName(*path) + " names no package file");
    return;
  }
  const std::string out = ResManager::GetLocalPath(name) + kCopySuffix;
  bool copied = false;
  try {
    // Thrown to the handler just below, so a closed reader and a failing Java call end alike, with
    // copied still false.
    if (!HasReader()) throw std::runtime_error("the package reader is not open");
    copied = engine::JavaBridge::CallStatic<bool>(kReaderClass, "ReadToFile", {name, out});
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("ReadToFile failed: ") + e.what());
  }
  if (!copied) {
    Logger::LogWarning("Failed to call ReadToFile: " + *path);
    return;
  }
  // Set last, so Dispose deletes only a copy the reader reported as written.
  outFile_ = out;
}

BytesLoader::~BytesLoader() { Dispose(); }

void BytesLoader::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (outFile_) RemoveCopy(*outFile_);
  outFile_.reset();
}

}  // namespace Vantor
