#include "engine/io/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {

std::mutex gHookMutex;
AtomicFile::FaultHook gHook;
std::atomic<uint64_t> gTempCounter{0};

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

IoResult Failure(const std::string& path, const std::string& what, int error) {
  return IoResult::Fail("WriteAtomic " + path + ": " + what + ": " + ErrnoText(error));
}

WriteFault FaultFor(const std::string& path) {
  AtomicFile::FaultHook hook;
  {
    std::lock_guard<std::mutex> lock(gHookMutex);
    hook = gHook;
  }
  return hook ? hook(path) : WriteFault{};
}

// Writes everything, across short writes and signals; false with errno set on failure.
bool WriteFully(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Opens a temporary file beside the target; the name is unique per process and write.
int OpenTemporary(const std::filesystem::path& target, mode_t mode, std::string& tempPath) {
  std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
  std::string base = target.filename().string().substr(0, 96);  // leave room in the name for the suffix
  for (int attempt = 0; attempt < 16; ++attempt) {
    tempPath = folder + "/." + base + ".tmp." + std::to_string(::getpid()) + "." +
               std::to_string(gTempCounter.fetch_add(1));
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A folder whose file system cannot sync folders still holds the renamed file; only real errors count.
int SyncFolder(const std::filesystem::path& target) {
  std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) error = errno;
  ::close(fd);
  return error;
}

template <typename Buffer>
IoResult ReadInto(const std::string& path, Buffer& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IoResult::Fail("ReadAll " + path + ": " + ErrnoText(errno));
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      return IoResult::Fail("ReadAll " + path + ": " + ErrnoText(EISDIR));
    }
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  }
  // Read to the end rather than trusting the size: files under /proc report none.
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      out.clear();
      return IoResult::Fail("ReadAll " + path + ": " + ErrnoText(error));
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  ::close(fd);
  return IoResult::Ok();
}

}  // namespace

IoResult AtomicFile::WriteAtomic(const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
  if (path.empty()) return IoResult::Fail("WriteAtomic: empty path");
  const std::filesystem::path target(path);
  if (target.filename().empty()) return IoResult::Fail("WriteAtomic " + path + ": not a file path");
  const WriteFault fault = FaultFor(path);

  std::string tempPath;
  int fd = fault.stage == WriteStage::Open ? (errno = EIO, -1) : OpenTemporary(target, mode, tempPath);
  if (fd < 0) return Failure(path, "cannot create a temporary file", errno);

  auto abandon = [&](const char* what, int error) {
    ::close(fd);
    ::unlink(tempPath.c_str());
    return Failure(path, what, error);
  };

  if (fault.stage == WriteStage::Write) {
    size_t partial = std::min(fault.afterBytes, bytes.size());
    if (!WriteFully(fd, bytes.data(), partial)) return abandon("write failed", errno);
    return abandon("write failed", EIO);
  }
  if (!WriteFully(fd, bytes.data(), bytes.size())) return abandon("write failed", errno);
  if (fault.stage == WriteStage::Sync) return abandon("fsync failed", EIO);
  if (::fsync(fd) != 0) return abandon("fsync failed", errno);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(tempPath.c_str());
    return Failure(path, "close failed", error);
  }
  if (fault.stage == WriteStage::Rename || ::rename(tempPath.c_str(), path.c_str()) != 0) {
    int error = fault.stage == WriteStage::Rename ? EIO : errno;
    ::unlink(tempPath.c_str());
    return Failure(path, "rename failed", error);
  }
  // The new file is in place; without the folder sync a crash could still bring back the old one.
  int error = fault.stage == WriteStage::DirectorySync ? EIO : SyncFolder(target);
  if (error != 0) return Failure(path, "folder sync failed", error);
  return IoResult::Ok();
}

IoResult AtomicFile::WriteAtomic(const std::string& path, std::string_view bytes, mode_t mode) {
  return WriteAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                     mode);
}

IoResult AtomicFile::ReadAll(const std::string& path, std::vector<uint8_t>& out) { return ReadInto(path, out); }

IoResult AtomicFile::ReadAll(const std::string& path, std::string& out) { return ReadInto(path, out); }

void AtomicFile::SetFaultHook(FaultHook hook) {
  std::lock_guard<std::mutex> lock(gHookMutex);
  gHook = std::move(hook);
}

bool AtomicFile::IsHiddenWorkName(std::string_view name, std::string_view marker) {
  auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (name.size() < 2 || name[0] != '.') return false;
  const size_t serialDot = name.rfind('.');
  if (serialDot == std::string_view::npos || serialDot == 0 || !digits(name.substr(serialDot + 1))) return false;
  const size_t pidDot = name.rfind('.', serialDot - 1);
  if (pidDot == std::string_view::npos || !digits(name.substr(pidDot + 1, serialDot - pidDot - 1))) return false;
  return pidDot > marker.size() && name.substr(pidDot - marker.size(), marker.size()) == marker;
}

}  // namespace engine
