#include "bundle_update/BSDiffPatch.h"

#include <bzlib.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "bundle_update/StagedFile.h"

namespace Vantor {

namespace {

constexpr char kCorrupt[] = "Corrupt patch.";
constexpr size_t kHeaderSize = 32;
constexpr size_t kChunkSize = 1 << 20;  // new data is produced and written in pieces of this size

std::atomic<int64_t> gMaxNewSize{BSDiffPatch::kDefaultMaxNewSize};

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// A whole file mapped read-only; the old file is read at arbitrary offsets and the patch is read in place.
class MappedFile {
 public:
  ~MappedFile() {
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
  }
  // notRegular names the failure for something that is not a plain file (a pipe cannot be mapped or seeked).
  bool Open(const std::string& path, const char* what, const char* notRegular, std::string* error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return Fail(error, std::string("Cannot open ") + what + " " + path + ": " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Fail(error, std::string("Cannot read ") + what + " " + path);
    if (!S_ISREG(st.st_mode)) return Fail(error, notRegular);
    size_ = static_cast<size_t>(st.st_size);
    if (size_ == 0) return true;
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (p == MAP_FAILED) return Fail(error, std::string("Cannot map ") + what + " " + path + ": " + std::strerror(errno));
    data_ = static_cast<const uint8_t*>(p);
    return true;
  }
  void Advise(int advice) {
    if (data_) ::madvise(const_cast<uint8_t*>(data_), size_, advice);
  }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  int fd_ = -1;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// One bzip2 block of the patch, confined to its own byte range.
class BzBlock {
 public:
  BzBlock(const uint8_t* data, size_t size, const char* name) : data_(data), size_(size), name_(name) {}
  ~BzBlock() {
    if (open_) BZ2_bzDecompressEnd(&s_);
  }
  bool Init(std::string* error) {
    std::memset(&s_, 0, sizeof s_);
    if (BZ2_bzDecompressInit(&s_, 0, 0) != BZ_OK) return Fail(error, "Cannot start the bzip2 decoder");
    open_ = true;
    return true;
  }
  // Decodes exactly n bytes into dst.
  bool Read(uint8_t* dst, size_t n, std::string* error) {
    s_.next_out = reinterpret_cast<char*>(dst);
    s_.avail_out = static_cast<unsigned>(n);
    while (s_.avail_out > 0) {
      if (ended_) return Fail(error, std::string(kCorrupt) + " The " + name_ + " block ends early.");
      if (s_.avail_in == 0) {
        if (fed_ == size_) return Fail(error, std::string(kCorrupt) + " The " + name_ + " block ends early.");
        size_t piece = std::min<size_t>(size_ - fed_, 1u << 30);  // avail_in is 32-bit
        s_.next_in = const_cast<char*>(reinterpret_cast<const char*>(data_ + fed_));
        s_.avail_in = static_cast<unsigned>(piece);
        fed_ += piece;
      }
      int rc = BZ2_bzDecompress(&s_);
      if (rc == BZ_STREAM_END) {
        ended_ = true;
      } else if (rc != BZ_OK) {
        return Fail(error, std::string(kCorrupt) + " The " + name_ + " block is damaged.");
      }
    }
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  const char* name_;
  size_t fed_ = 0;
  bz_stream s_;
  bool open_ = false;
  bool ended_ = false;
};

void AddOld(uint8_t* __restrict dst, const uint8_t* __restrict old, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(dst[i] + old[i]);
}

}  // namespace

void BSDiffPatch::SetMaxNewSize(int64_t bytes) { gMaxNewSize.store(bytes, std::memory_order_relaxed); }

int64_t BSDiffPatch::MaxNewSize() { return gMaxNewSize.load(std::memory_order_relaxed); }

int64_t BSDiffPatch::ReadOfftin(const uint8_t* buffer, size_t offset) {
  const uint8_t* b = buffer + offset;
  uint64_t magnitude = b[7] & 0x7F;
  for (int i = 6; i >= 0; --i) magnitude = (magnitude << 8) | b[i];
  int64_t value = static_cast<int64_t>(magnitude);
  return (b[7] & 0x80) ? -value : value;
}

bool BSDiffPatch::Apply(const std::string& oldPath, const std::string& patchPath, const std::string& newPath,
                        std::string* error) {
  MappedFile patch;
  if (!patch.Open(patchPath, "patch", "Patch stream must be seekable.", error)) return false;
  if (patch.size() < kHeaderSize || std::memcmp(patch.data(), "BSDIFF40", 8) != 0) return Fail(error, kCorrupt);
  const int64_t controlLength = ReadOfftin(patch.data(), 8);
  const int64_t diffLength = ReadOfftin(patch.data(), 16);
  const int64_t newSize = ReadOfftin(patch.data(), 24);
  const uint64_t blocks = patch.size() - kHeaderSize;
  if (controlLength < 0 || diffLength < 0 || newSize < 0 || static_cast<uint64_t>(controlLength) > blocks ||
      static_cast<uint64_t>(diffLength) > blocks - static_cast<uint64_t>(controlLength))
    return Fail(error, kCorrupt);
  if (newSize > MaxNewSize())
    return Fail(error, "Patch makes a file of " + std::to_string(newSize) + " bytes, over the limit of " +
                           std::to_string(MaxNewSize()) + " bytes.");

  MappedFile old;
  if (!old.Open(oldPath, "old file", "Old file must be seekable.", error)) return false;
  patch.Advise(MADV_SEQUENTIAL);

  const uint8_t* blockStart = patch.data() + kHeaderSize;
  BzBlock control(blockStart, static_cast<size_t>(controlLength), "control");
  BzBlock diff(blockStart + controlLength, static_cast<size_t>(diffLength), "diff");
  BzBlock extra(blockStart + controlLength + diffLength, blocks - controlLength - diffLength, "extra");
  if (!control.Init(error) || !diff.Init(error) || !extra.Init(error)) return false;

  StagedFile output;
  if (!output.Open(newPath, error)) return false;
  std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunkSize]);
  size_t filled = 0;
  auto flushIfFull = [&]() {
    if (filled < kChunkSize) return true;
    filled = 0;
    return output.Write(chunk.get(), kChunkSize, error);
  };

  const int64_t oldSize = static_cast<int64_t>(old.size());
  const uint8_t* oldData = old.data();
  int64_t oldPosition = 0;
  int64_t newPosition = 0;
  uint8_t triple[24];
  while (newPosition < newSize) {
    if (!control.Read(triple, sizeof triple, error)) return false;
    const int64_t x = ReadOfftin(triple, 0);
    const int64_t y = ReadOfftin(triple, 8);
    const int64_t z = ReadOfftin(triple, 16);
    if (x < 0 || y < 0 || x > newSize - newPosition || oldPosition < 0 || (x > 0 && oldPosition > oldSize))
      return Fail(error, kCorrupt);

    for (int64_t remaining = x; remaining > 0;) {
      size_t n = static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(kChunkSize - filled)));
      uint8_t* dst = chunk.get() + filled;
      if (!diff.Read(dst, n, error)) return false;
      if (oldPosition < oldSize) AddOld(dst, oldData + oldPosition, std::min<size_t>(n, oldSize - oldPosition));
      filled += n;
      oldPosition += static_cast<int64_t>(n);
      remaining -= static_cast<int64_t>(n);
      if (!flushIfFull()) return false;
    }
    newPosition += x;

    if (y > newSize - newPosition) return Fail(error, kCorrupt);
    for (int64_t remaining = y; remaining > 0;) {
      size_t n = static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(kChunkSize - filled)));
      if (!extra.Read(chunk.get() + filled, n, error)) return false;
      filled += n;
      remaining -= static_cast<int64_t>(n);
      if (!flushIfFull()) return false;
    }
    newPosition += y;

    if (__builtin_add_overflow(oldPosition, z, &oldPosition)) return Fail(error, kCorrupt);
  }
  if (filled > 0 && !output.Write(chunk.get(), filled, error)) return false;
  return output.Commit(error);
}

}  // namespace Vantor
