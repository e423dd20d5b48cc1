/*
 * Decodes LZMA-alone data from a file or from memory into a staged file or a vector. Each entry
 * point gives Decode two callbacks: refill supplies further input and drain stores output. Decode
 * checks the header against the limits before it starts the decoder, then counts the output
 * itself, so the cap also holds when the header declares no size. For file targets, Commit runs
 * only after Decode succeeds; on an earlier return the StagedFile destructor removes the partial
 * output.
 */
#include "bundle_update/lzma.h"

#include <fcntl.h>
#include <lzma.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "bundle_update/StagedFile.h"

namespace Vantor {

// The functions below do not take this lock themselves, so a caller can hold it around them
// without deadlock.
std::mutex lzma::LockObj;

namespace {

// One properties byte, four bytes of dictionary size and eight bytes of decoded size.
constexpr size_t kHeaderSize = 13;
constexpr size_t kInBufferSize = 1 << 20;
constexpr size_t kOutBufferSize = 256 << 10;

std::atomic<uint64_t> gMaxOutputSize{lzma::Limits{}.maxOutputSize};
std::atomic<uint64_t> gMemoryLimit{lzma::Limits{}.memoryLimit};

// Returns code so that a caller can set the text and leave in one statement; error may be null.
int Fail(std::string* error, int code, std::string text) {
  if (error) *error = std::move(text);
  return code;
}

// Starts at the last byte, the most significant: 00 00 80 00 gives 0x800000, which is 8 MiB.
uint64_t ReadLE(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The library checks the header too; doing it here first gives the caller a precise reason.
int CheckHeader(const uint8_t* h, const lzma::Limits& limits, uint64_t* declared, std::string* error) {
  unsigned props = h[0];
  // The byte packs (pb * 5 + lp) * 9 + lc, so 224 is the highest valid value. For example, 93
  // gives lc 3 and lp 0.
  if (props >= 9 * 5 * 5)
    return Fail(error, lzma::kBadHeader, "LZMA header has an invalid properties byte " + std::to_string(props));
  unsigned lc = props % 9, lp = (props / 9) % 5;
  if (lc + lp > LZMA_LCLP_MAX)
    return Fail(error, lzma::kBadHeader,
                "LZMA header has unsupported literal bits (lc " + std::to_string(lc) + ", lp " + std::to_string(lp) + ")");
  uint64_t dict = ReadLE(h + 1, 4);
  if (dict > limits.memoryLimit)
    return Fail(error, lzma::kLimitExceeded,
                "LZMA dictionary of " + std::to_string(dict) + " bytes exceeds the memory limit of " +
                    std::to_string(limits.memoryLimit) + " bytes");
  *declared = ReadLE(h + 5, 8);
  // An unknown size passes here and is held to the limit by the running total in Decode.
  if (*declared != lzma::kUnknownSize && *declared > limits.maxOutputSize)
    return Fail(error, lzma::kLimitExceeded,
                "LZMA header declares " + std::to_string(*declared) + " bytes, over the output limit of " +
                    std::to_string(limits.maxOutputSize) + " bytes");
  return lzma::kSuccess;
}

// Frees the decoder's memory on each way out of Decode.
struct StreamGuard {
  lzma_stream s = LZMA_STREAM_INIT;
  ~StreamGuard() { lzma_end(&s); }
};

// Buffered reads from the source file; a short read means the file ended.
class FdInput {
 public:
  // Takes ownership of fd but keeps only a reference to path, which must outlive this object.
  FdInput(int fd, const std::string& path) : fd_(fd), path_(path), buffer_(new uint8_t[kInBufferSize]) {}
  ~FdInput() { ::close(fd_); }

  // Reads until the buffer is full or the file ends.
  bool Fill(std::string* error) {
    size_ = 0;
    while (size_ < kInBufferSize) {
      ssize_t n = ::read(fd_, buffer_.get() + size_, kInBufferSize - size_);
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(error, 0, "Cannot read " + path_ + ": " + std::strerror(errno));
        return false;
      }
      // A file of exactly the buffer size fills it without reaching this point; the next Fill then
      // yields size 0 and sets eof.
      if (n == 0) {
        eof_ = true;
        break;
      }
      size_ += static_cast<size_t>(n);
    }
    return true;
  }
  const uint8_t* data() const { return buffer_.get(); }
  size_t size() const { return size_; }
  bool eof() const { return eof_; }

 private:
  int fd_;
  const std::string& path_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t size_ = 0;
  bool eof_ = false;
};

// Runs the decoder from the first chunk of input on (refill supplies more) and hands each decoded chunk to drain.
template <class Refill, class Drain>
int Decode(const uint8_t* first, size_t firstSize, bool eof, uint64_t maxOutput, Refill&& refill, Drain&& drain,
           std::string* error) {
  // Limits are copied once, so a SetLimits call during a decode affects only later ones.
  lzma::Limits limits = lzma::GetLimits();
  // maxOutput can only lower the global cap; 0 or a larger value leaves it as it is.
  if (maxOutput != 0 && maxOutput < limits.maxOutputSize) limits.maxOutputSize = maxOutput;
  if (firstSize < kHeaderSize)
    return Fail(error, lzma::kBadHeader, "LZMA data is shorter than its 13-byte header");
  uint64_t declared = 0;
  if (int rc = CheckHeader(first, limits, &declared, error); rc != lzma::kSuccess) return rc;

  StreamGuard guard;
  lzma_stream& s = guard.s;
  if (lzma_alone_decoder(&s, limits.memoryLimit) != LZMA_OK)
    return Fail(error, lzma::kLimitExceeded, "Cannot start the LZMA decoder");
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutBufferSize]);
  s.next_in = first;
  s.avail_in = firstSize;
  s.next_out = out.get();
  s.avail_out = kOutBufferSize;
  uint64_t total = 0;
  for (;;) {
    // Refilling only once the input is used up matters, because refill overwrites the buffer that
    // next_in points into.
    if (s.avail_in == 0 && !eof) {
      if (!refill(s, eof)) return lzma::kIoError;
    }
    // LZMA_FINISH tells the decoder that no more input will come, so a stream cut short ends in an
    // error instead of waiting for more.
    lzma_ret ret = lzma_code(&s, eof ? LZMA_FINISH : LZMA_RUN);
    size_t produced = kOutBufferSize - s.avail_out;
    // Output is passed on when the buffer is full or decoding has stopped, so drain gets 256 KiB
    // chunks except perhaps the last. This runs before the switch, so the final bytes are counted
    // before total is compared with declared.
    if (produced > 0 && (s.avail_out == 0 || ret != LZMA_OK)) {
      // total never exceeds the limit, so the subtraction cannot wrap, whereas total + produced
      // could. With a limit of 300 KiB, the first 256 KiB pass, 44 KiB remain, and a second full
      // chunk is refused.
      if (produced > limits.maxOutputSize - total)
        return Fail(error, lzma::kLimitExceeded,
                    "LZMA data decodes to more than the output limit of " + std::to_string(limits.maxOutputSize) +
                        " bytes");
      total += produced;
      if (!drain(out.get(), produced)) return lzma::kIoError;
      s.next_out = out.get();
      s.avail_out = kOutBufferSize;
    }
    switch (ret) {
      case LZMA_OK:
        continue;
      case LZMA_STREAM_END:
        if (declared != lzma::kUnknownSize && total != declared)
          return Fail(error, lzma::kCorruptData, "LZMA stream ended before its declared size");
        return lzma::kSuccess;
      case LZMA_MEMLIMIT_ERROR:
        return Fail(error, lzma::kLimitExceeded,
                    "LZMA decoder needs more than the memory limit of " + std::to_string(limits.memoryLimit) +
                        " bytes");
      case LZMA_MEM_ERROR:
        return Fail(error, lzma::kLimitExceeded, "Out of memory while decoding LZMA data");
      case LZMA_FORMAT_ERROR:
      case LZMA_OPTIONS_ERROR:
        return Fail(error, lzma::kBadHeader, "LZMA header is invalid");
      // The decoder can make no progress: all input is consumed and the end of the stream was not
      // reached.
      case LZMA_BUF_ERROR:
        return Fail(error, lzma::kCorruptData, "LZMA data is truncated");
      default:
        return Fail(error, lzma::kCorruptData, "LZMA data is corrupt");
    }
  }
}

int DecodeInto(std::span<const uint8_t> source, StagedFile& file, uint64_t maxOutput, std::string* error) {
  auto refill = [](lzma_stream&, bool&) { return false; };  // all input is there from the start
  auto drain = [&](const uint8_t* p, size_t n) { return file.Write(p, n, error); };
  return Decode(source.data(), source.size(), true, maxOutput, refill, drain, error);
}

}  // namespace

void lzma::SetLimits(const Limits& limits) {
  gMaxOutputSize.store(limits.maxOutputSize, std::memory_order_relaxed);
  gMemoryLimit.store(limits.memoryLimit, std::memory_order_relaxed);
}

lzma::Limits lzma::GetLimits() {
  return Limits{gMaxOutputSize.load(std::memory_order_relaxed), gMemoryLimit.load(std::memory_order_relaxed)};
}

int lzma::LzmaUtilDecode(const std::string& source, const std::string& dest, std::string* error,
                         uint64_t maxOutput, std::string* digest) {
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, kIoError, "Cannot open " + source + ": " + std::strerror(errno));
  // From here on input closes fd on each return path.
  FdInput input(fd, source);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Reading the first chunk before opening the output means an unreadable source creates no
  // temporary file.
  if (!input.Fill(error)) return kIoError;

  StagedFile file;
  if (!file.Open(dest, error)) return kIoError;
  if (digest) file.KeepDigest();
  auto refill = [&](lzma_stream& s, bool& eof) {
    if (!input.Fill(error)) return false;
    s.next_in = input.data();
    s.avail_in = input.size();
    eof = input.eof();
    return true;
  };
  auto drain = [&](const uint8_t* p, size_t n) { return file.Write(p, n, error); };
  int rc = Decode(input.data(), input.size(), input.eof(), maxOutput, refill, drain, error);
  // Leaving without Commit lets the destructor of file delete the temporary file, so dest keeps
  // its old content.
  if (rc != kSuccess) return rc;
  // Set before Commit, so the digest can be filled even when the call returns kIoError.
  if (digest) *digest = file.TakeDigest();
  return file.Commit(error) ? kSuccess : kIoError;
}

int lzma::DecodeBytes(std::span<const uint8_t> source, const std::string& dest, std::string* error,
                      uint64_t maxOutput, std::string* digest) {
  StagedFile file;
  if (!file.Open(dest, error)) return kIoError;
  if (digest) file.KeepDigest();
  int rc = DecodeInto(source, file, maxOutput, error);
  if (rc != kSuccess) return rc;
  if (digest) *digest = file.TakeDigest();
  return file.Commit(error) ? kSuccess : kIoError;
}

int lzma::DecodeBytes(std::span<const uint8_t> source, std::vector<uint8_t>& out, std::string* error,
                      uint64_t maxOutput) {
  out.clear();
  // Never needed, since Decode is told that eof is already reached.
  auto refill = [](lzma_stream&, bool&) { return false; };
  auto drain = [&](const uint8_t* p, size_t n) {
    out.insert(out.end(), p, p + n);
    return true;
  };
  int rc = Decode(source.data(), source.size(), true, maxOutput, refill, drain, error);
  if (rc != kSuccess) {
    // Chunks appended before the failure are dropped, and shrink_to_fit asks for their memory to
    // be released too.
    out.clear();
    out.shrink_to_fit();
  }
  return rc;
}

}  // namespace Vantor
