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

// ---- The stream form's pieces.

using ArgumentError = BSDiffPatch::ArgumentError;
using InvalidPatchError = BSDiffPatch::InvalidPatchError;

// One opened patch stream, checked as the format needs it.
std::unique_ptr<Stream> OpenPatch(const BSDiffPatch::PatchStreamOpener& open) {
  std::unique_ptr<Stream> patch = open();
  if (patch == nullptr || !patch->CanRead()) throw ArgumentError("Patch stream must be readable.", "openPatchStream");
  if (!patch->CanSeek()) throw ArgumentError("Patch stream must be seekable.", "openPatchStream");
  return patch;
}

// One bzip2 block of a patch stream: decodes what lies between the stream's position and the end of the
// block's range, and reads nothing beyond it.
class BzStreamBlock {
 public:
  BzStreamBlock(std::unique_ptr<Stream> source, uint64_t size, const char* name)
      : source_(std::move(source)), left_(size), name_(name), input_(kInputSize) {
    std::memset(&s_, 0, sizeof s_);
    if (BZ2_bzDecompressInit(&s_, 0, 0) != BZ_OK) throw std::runtime_error("Cannot start the bzip2 decoder");
  }
  ~BzStreamBlock() { BZ2_bzDecompressEnd(&s_); }
  BzStreamBlock(const BzStreamBlock&) = delete;
  BzStreamBlock& operator=(const BzStreamBlock&) = delete;

  // Up to count decoded bytes; 0 once the block's data or its bzip2 stream has ended.
  size_t Read(uint8_t* dst, size_t count) {
    if (count == 0 || ended_) return 0;
    s_.next_out = reinterpret_cast<char*>(dst);
    s_.avail_out = static_cast<unsigned>(std::min<size_t>(count, 1u << 30));
    const unsigned asked = s_.avail_out;
    while (s_.avail_out == asked) {
      if (s_.avail_in == 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left_, input_.size()));
        const size_t got = want == 0 ? 0 : source_->Read(input_.data(), want);
        if (got == 0) return 0;  // truncated: the reader reports the end of the stream
        left_ -= got;
        s_.next_in = reinterpret_cast<char*>(input_.data());
        s_.avail_in = static_cast<unsigned>(got);
      }
      const int rc = BZ2_bzDecompress(&s_);
      if (rc == BZ_STREAM_END) {
        ended_ = true;
        break;
      }
      if (rc != BZ_OK) throw InvalidPatchError(std::string(kCorrupt) + " The " + name_ + " block is damaged.");
    }
    return asked - s_.avail_out;
  }

 private:
  static constexpr size_t kInputSize = 64 << 10;
  std::unique_ptr<Stream> source_;
  uint64_t left_;
  const char* name_;
  std::vector<uint8_t> input_;
  bz_stream s_;
  bool ended_ = false;
};

// The decoded block as a stream, so ReadExactly serves blocks and the old file alike.
class BlockStream : public Stream {
 public:
  explicit BlockStream(BzStreamBlock& block) : block_(block) {}
  bool CanRead() const override { return true; }
  bool CanSeek() const override { return false; }
  bool CanWrite() const override { return false; }
  size_t Read(uint8_t* buffer, size_t count) override { return block_.Read(buffer, count); }
  void Write(const uint8_t*, size_t) override { throw std::logic_error("A patch block is read-only"); }
  int64_t Length() const override { throw std::logic_error("A patch block has no length"); }
  int64_t Position() const override { throw std::logic_error("A patch block has no position"); }
  int64_t Seek(int64_t, SeekOrigin) override { throw std::logic_error("A patch block cannot seek"); }

 private:
  BzStreamBlock& block_;
};

void CheckStart(std::span<const uint8_t> data, int64_t start, const char* name) {
  if (start < 0 || static_cast<uint64_t>(start) > data.size()) throw BSDiffPatch::ArgumentRangeError(name);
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
                        std::string* error, int64_t maxNewSize, std::string* digest) {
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
  const int64_t limit = maxNewSize > 0 ? std::min(maxNewSize, MaxNewSize()) : MaxNewSize();
  if (newSize > limit)
    return Fail(error, "Patch makes a file of " + std::to_string(newSize) + " bytes, over the limit of " +
                           std::to_string(limit) + " bytes.");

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
  if (digest) output.KeepDigest();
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
  if (digest) *digest = output.TakeDigest();
  return output.Commit(error);
}

std::vector<uint8_t> BSDiffPatch::ReadExactly(Stream* stream, int64_t count) {
  if (stream == nullptr) throw ArgumentNullError("stream");
  if (count < 0) throw ArgumentRangeError("count");
  std::vector<uint8_t> bytes;
  const uint64_t total = static_cast<uint64_t>(count);
  while (bytes.size() < total) {
    const size_t before = bytes.size();
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(total - before, std::max<size_t>(before, 64 << 10)));
    bytes.resize(before + piece);
    ReadExactly(stream, &bytes, static_cast<int64_t>(before), static_cast<int64_t>(piece));
  }
  return bytes;
}

void BSDiffPatch::ReadExactly(Stream* stream, std::vector<uint8_t>* buffer, int64_t offset, int64_t count) {
  if (stream == nullptr) throw ArgumentNullError("stream");
  if (buffer == nullptr) throw ArgumentNullError("buffer");
  if (offset < 0 || static_cast<uint64_t>(offset) > buffer->size()) throw ArgumentRangeError("offset");
  if (count < 0 || static_cast<uint64_t>(count) > buffer->size() - static_cast<uint64_t>(offset)) {
    throw ArgumentRangeError("count");
  }
  size_t at = static_cast<size_t>(offset);
  size_t left = static_cast<size_t>(count);
  while (left > 0) {
    const size_t n = stream->Read(buffer->data() + at, left);
    if (n == 0) {
      throw EndOfStreamError("Unable to read beyond the end of the stream: " + std::to_string(left) + " of " +
                             std::to_string(count) + " bytes missing.");
    }
    at += n;
    left -= n;
  }
}

void BSDiffPatch::Apply(Stream* input, const PatchStreamOpener& openPatchStream, Stream* output) {
  if (input == nullptr) throw ArgumentNullError("input");
  if (!openPatchStream) throw ArgumentNullError("openPatchStream");
  if (output == nullptr) throw ArgumentNullError("output");
  // The old file is read at the places the control block names.
  if (!input->CanRead() || !input->CanSeek()) {
    throw ArgumentError("Input stream must be readable and seekable.", "input");
  }
  if (!output->CanWrite()) throw ArgumentError("Output stream must be writable.", "output");

  int64_t controlLength = 0;
  int64_t diffLength = 0;
  int64_t newSize = 0;
  uint64_t blocks = 0;
  {
    std::unique_ptr<Stream> header = OpenPatch(openPatchStream);
    std::vector<uint8_t> bytes = ReadExactly(header.get(), static_cast<int64_t>(kHeaderSize));
    if (std::memcmp(bytes.data(), "BSDIFF40", 8) != 0) throw InvalidPatchError(kCorrupt);
    controlLength = ReadOfftin(bytes.data(), 8);
    diffLength = ReadOfftin(bytes.data(), 16);
    newSize = ReadOfftin(bytes.data(), 24);
    if (controlLength < 0 || diffLength < 0 || newSize < 0) throw InvalidPatchError(kCorrupt);
    // Each block must lie within the patch, so none is read into the next.
    const int64_t length = header->Length();
    blocks = length > static_cast<int64_t>(kHeaderSize) ? static_cast<uint64_t>(length) - kHeaderSize : 0;
    if (static_cast<uint64_t>(controlLength) > blocks ||
        static_cast<uint64_t>(diffLength) > blocks - static_cast<uint64_t>(controlLength)) {
      throw InvalidPatchError(kCorrupt);
    }
  }
  if (newSize > MaxNewSize()) {
    throw InvalidPatchError("Patch makes a file of " + std::to_string(newSize) + " bytes, over the limit of " +
                            std::to_string(MaxNewSize()) + " bytes.");
  }

  std::vector<uint8_t> newData(kBufferSize);
  std::vector<uint8_t> oldData(kBufferSize);

  auto openBlock = [&](int64_t skip, uint64_t size, const char* name) {
    std::unique_ptr<Stream> patch = OpenPatch(openPatchStream);
    patch->Seek(skip, Stream::SeekOrigin::Current);
    return std::make_unique<BzStreamBlock>(std::move(patch), size, name);
  };
  const int64_t header = static_cast<int64_t>(kHeaderSize);
  const uint64_t extraLength = blocks - static_cast<uint64_t>(controlLength) - static_cast<uint64_t>(diffLength);
  std::unique_ptr<BzStreamBlock> controlBlock = openBlock(header, static_cast<uint64_t>(controlLength), "control");
  std::unique_ptr<BzStreamBlock> diffBlock =
      openBlock(header + controlLength, static_cast<uint64_t>(diffLength), "diff");
  std::unique_ptr<BzStreamBlock> extraBlock = openBlock(header + controlLength + diffLength, extraLength, "extra");
  BlockStream control(*controlBlock);
  BlockStream diff(*diffBlock);
  BlockStream extra(*extraBlock);

  const int64_t oldLength = input->Length();
  std::vector<uint8_t> number(8);
  auto readNumber = [&]() {
    ReadExactly(&control, &number, 0, 8);
    return ReadOfftin(number.data(), 0);
  };
  int64_t oldPosition = 0;
  int64_t newPosition = 0;
  while (newPosition < newSize) {
    const int64_t x = readNumber();
    const int64_t y = readNumber();
    const int64_t z = readNumber();
    // The same limits as the path form, so both give the same result for any patch.
    if (x < 0 || y < 0 || x > newSize - newPosition || oldPosition < 0 || (x > 0 && oldPosition > oldLength)) {
      throw InvalidPatchError(kCorrupt);
    }

    input->SetPosition(oldPosition);
    for (int64_t remaining = x; remaining > 0;) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(kBufferSize)));
      ReadExactly(&diff, &newData, 0, static_cast<int64_t>(n));
      const int64_t left = oldLength - input->Position();
      const size_t a = left > 0 ? static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), left)) : 0;
      ReadExactly(input, &oldData, 0, static_cast<int64_t>(a));
      AddOld(newData.data(), oldData.data(), a);
      output->Write(newData.data(), n);
      newPosition += static_cast<int64_t>(n);
      oldPosition += static_cast<int64_t>(n);
      remaining -= static_cast<int64_t>(n);
    }

    if (y > newSize - newPosition) throw InvalidPatchError(kCorrupt);
    for (int64_t remaining = y; remaining > 0;) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(kBufferSize)));
      ReadExactly(&extra, &newData, 0, static_cast<int64_t>(n));
      output->Write(newData.data(), n);
      newPosition += static_cast<int64_t>(n);
      remaining -= static_cast<int64_t>(n);
    }

    if (__builtin_add_overflow(oldPosition, z, &oldPosition)) throw InvalidPatchError(kCorrupt);
  }
}

int BSDiffPatch::CompareBytes(std::span<const uint8_t> a, int64_t aStart, std::span<const uint8_t> b, int64_t bStart) {
  CheckStart(a, aStart, "aStart");
  CheckStart(b, bStart, "bStart");
  const size_t n = std::min(a.size() - static_cast<size_t>(aStart), b.size() - static_cast<size_t>(bStart));
  const uint8_t* pa = a.data() + aStart;
  const uint8_t* pb = b.data() + bStart;
  for (size_t i = 0; i < n; ++i) {
    const int d = static_cast<int>(pa[i]) - static_cast<int>(pb[i]);
    if (d != 0) return d;
  }
  return 0;
}

int64_t BSDiffPatch::MatchLength(std::span<const uint8_t> a, int64_t aStart, std::span<const uint8_t> b,
                                 int64_t bStart) {
  CheckStart(a, aStart, "aStart");
  CheckStart(b, bStart, "bStart");
  const size_t n = std::min(a.size() - static_cast<size_t>(aStart), b.size() - static_cast<size_t>(bStart));
  const uint8_t* pa = a.data() + aStart;
  const uint8_t* pb = b.data() + bStart;
  size_t i = 0;
  while (i < n && pa[i] == pb[i]) ++i;
  return static_cast<int64_t>(i);
}

int64_t BSDiffPatch::Search(std::span<const int64_t> suffixArray, std::span<const uint8_t> oldData,
                            std::span<const uint8_t> newData, int64_t newStart, int64_t start, int64_t end,
                            int64_t* position) {
  const int64_t count = static_cast<int64_t>(suffixArray.size());
  if (start < 0 || start >= count) throw ArgumentRangeError("start");
  if (end < start || end >= count) throw ArgumentRangeError("end");
  CheckStart(newData, newStart, "newStart");
  auto suffix = [&](int64_t i) {
    const int64_t at = suffixArray[static_cast<size_t>(i)];
    if (at < 0 || static_cast<uint64_t>(at) > oldData.size()) throw ArgumentRangeError("suffixArray");
    return at;
  };
  // Halves the range until two neighbours are left, keeping the side the new data sorts into.
  while (end - start >= 2) {
    const int64_t middle = start + (end - start) / 2;
    if (CompareBytes(oldData, suffix(middle), newData, newStart) < 0) {
      start = middle;
    } else {
      end = middle;
    }
  }
  const int64_t first = suffix(start);
  const int64_t last = suffix(end);
  const int64_t x = MatchLength(oldData, first, newData, newStart);
  const int64_t y = MatchLength(oldData, last, newData, newStart);
  if (position != nullptr) *position = x > y ? first : last;
  return x > y ? x : y;
}

}  // namespace Vantor
