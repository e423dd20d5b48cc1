/*
 * Writes a file under a temporary name and moves it over its target in one rename. Open creates
 * the temporary file, Write appends to it and optionally feeds a digest, and Commit syncs, closes
 * and renames. The fields fd_ and temp_ record what still has to be cleaned up, so Discard can run
 * at any point, including from the destructor.
 */
#include "bundle_update/StagedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace Vantor {

namespace {

std::string SysError(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// "~" can never appear in a bundle name, so a temporary name cannot collide with a cached file.
std::string TempName(const std::string& target) {
  // The counter starts at a random value and advances by an odd step, so names within a process do
  // not repeat until the 48 bits kept below wrap round.
  static std::atomic<uint64_t> counter{std::random_device{}()};
  uint64_t v = counter.fetch_add(0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(getpid());
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".~%012llx", static_cast<unsigned long long>(v & 0xFFFFFFFFFFFFull));
  return target + suffix;
}

std::atomic<bool> gDurable{true};

// "a/b/c" gives "a/b", "/c" gives "/", and a bare "c" gives ".".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool StagedFile::IsStagingName(std::string_view name) {
  const size_t mark = name.rfind(".~");
  // A mark at position 0 has no target name before it, so it is not a staging name.
  if (mark == std::string_view::npos || mark == 0) return false;
  const std::string_view digits = name.substr(mark + 2);
  if (digits.size() < 12 || digits.size() > 16) return false;
  for (char c : digits) {
    // Upper-case digits are refused because TempName prints lower-case hex.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void StagedFile::SetDurable(bool durable) { gDurable.store(durable, std::memory_order_relaxed); }

StagedFile::~StagedFile() { Discard(); }

bool StagedFile::Open(const std::string& target, std::string* error) {
  Discard();
  target_ = target;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temp = TempName(target);
    // O_EXCL makes creation fail if the name exists, so another writer's file is never opened;
    // only that failure leads to another name, up to 16 times.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = std::move(temp);
      return true;
    }
    if (errno != EEXIST) {
      if (error) *error = SysError("Cannot create", temp);
      return false;
    }
  }
  if (error) *error = "Cannot create a temporary file for " + target;
  return false;
}

void StagedFile::KeepDigest() { digest_ = std::make_unique<MD5Hash::Background>(); }

std::string StagedFile::TakeDigest() {
  if (!digest_) return {};
  std::string hex = digest_->Hex();
  digest_.reset();
  return hex;
}

bool StagedFile::Write(const void* data, size_t size, std::string* error) {
  // Hashed once before the loop, so partial writes and EINTR retries do not feed bytes twice.
  if (digest_) digest_->Update(data, size);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = SysError("Cannot write", temp_);
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool StagedFile::Commit(std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "No open output for " + target_;
    return false;
  }
  // Read once, so a concurrent SetDurable cannot split the two syncs of one commit.
  const bool durable = gDurable.load(std::memory_order_relaxed);
  // The data must reach the disk before the rename, or a power loss could leave the target name on
  // incomplete content.
  if (durable && ::fdatasync(fd_) != 0) {
    if (error) *error = SysError("Cannot write", temp_);
    Discard();
    return false;
  }
  int rc = ::close(fd_);
  // Cleared before the result is checked, so Discard does not close the descriptor a second time.
  fd_ = -1;
  if (rc != 0) {
    if (error) *error = SysError("Cannot write", temp_);
    Discard();
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    if (error) *error = SysError("Cannot rename into place:", target_);
    Discard();
    return false;
  }
  // The temporary name no longer exists; clearing it keeps Discard from unlinking it.
  temp_.clear();
  if (durable) {
    // The rename has already taken effect, so a directory that cannot be opened does not make the
    // commit fail.
    int dir = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return true;
}

void StagedFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace Vantor
