/*
 * Serves the Stream interface from a POSIX file descriptor. A FileStream is made by OpenRead or
 * Create, which report failure through a null result and a text, while later I/O failures are
 * thrown. Read, Write and Seek share position_, which is passed to pread and pwrite explicitly, so
 * the descriptor's own offset plays no part.
 */
#include "bundle_update/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Vantor {

namespace {

std::unique_ptr<FileStream> Refuse(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return nullptr;
}

// Each call of read or write moves at most this much, so a count never passes ssize_t.
constexpr size_t kMaxIo = size_t{1} << 30;

}  // namespace

// Takes ownership of fd; the destructor closes it.
FileStream::FileStream(int fd, std::string path, bool writable)
    : fd_(fd), path_(std::move(path)), writable_(writable) {}

FileStream::~FileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<FileStream> FileStream::OpenRead(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Refuse(error, "Cannot open " + path + ": " + std::strerror(errno));
  struct stat st;
  // Opening a directory read-only succeeds, so the type has to be checked on the open descriptor.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Refuse(error, "Not a plain file: " + path);
  }
  return std::unique_ptr<FileStream>(new FileStream(fd, path, false));
}

std::unique_ptr<FileStream> FileStream::Create(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Refuse(error, "Cannot create " + path + ": " + std::strerror(errno));
  return std::unique_ptr<FileStream>(new FileStream(fd, path, true));
}

size_t FileStream::Read(uint8_t* buffer, size_t count) {
  if (!CanRead()) throw std::logic_error("The stream of " + path_ + " is not readable");
  // A zero count returns 0 here without meaning the end of the stream.
  if (count == 0) return 0;
  while (true) {
    // One successful pread ends the call, so the result may be smaller than count before the end;
    // only EINTR is retried.
    const ssize_t n = ::pread(fd_, buffer, std::min(count, kMaxIo), position_);
    if (n >= 0) {
      position_ += n;
      return static_cast<size_t>(n);
    }
    if (errno != EINTR) throw std::runtime_error("Cannot read " + path_ + ": " + std::strerror(errno));
  }
}

void FileStream::Write(const uint8_t* data, size_t count) {
  if (!CanWrite()) throw std::logic_error("The stream of " + path_ + " is not writable");
  while (count > 0) {
    const ssize_t n = ::pwrite(fd_, data, std::min(count, kMaxIo), position_);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("Cannot write " + path_ + ": " + std::strerror(errno));
    }
    data += n;
    count -= static_cast<size_t>(n);
    // Advanced after each partial write, so if a later one throws, the position stands just behind
    // the bytes already written.
    position_ += n;
  }
}

int64_t FileStream::Length() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    throw std::runtime_error("Cannot read the size of " + path_ + ": " + std::strerror(errno));
  }
  // Asked from the system on each call, so a file that grows or shrinks meanwhile shows its
  // current size.
  return static_cast<int64_t>(st.st_size);
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : Length();
  int64_t target = 0;
  // With a length of 100, End and -30 give 70, while -101 is refused. A target past the end is
  // accepted, and position_ stays unchanged when this throws.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) {
    throw std::out_of_range("Seek before the start of " + path_);
  }
  position_ = target;
  return position_;
}

}  // namespace Vantor
