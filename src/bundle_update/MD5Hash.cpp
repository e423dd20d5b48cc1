/*
 * Computes MD5 digests through OpenSSL: in one go over a file or a byte span, piece by piece on
 * the caller's thread, or piece by piece on a worker thread. A digest that failed comes out as an
 * empty string, which ComputeFile turns into none with a reason. In the threaded form Update
 * copies pieces into a bounded queue, the worker digests them in order, and Hex closes the queue
 * and joins the worker before reading the result. One mutex guards the queue, the spare buffers
 * and the closed flag, but not the digest itself.
 */
#include "bundle_update/MD5Hash.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <cstring>
#include <memory>

namespace Vantor {

namespace {

constexpr size_t kBufferSize = 64 << 10;  // stays in the cache between the copy and the digest

std::string UpperHex(const unsigned char* digest, unsigned length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex(length * 2, '0');
  for (unsigned i = 0; i < length; ++i) {
    // The high four bits come first: byte 0x3F becomes "3F", so a 16-byte digest gives 32 digits.
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return hex;
}

struct DigestContext {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  DigestContext() {
    // A failed start leaves ctx null, so callers must test ctx before Update or Hex.
    if (ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
      EVP_MD_CTX_free(ctx);
      ctx = nullptr;
    }
  }
  ~DigestContext() { EVP_MD_CTX_free(ctx); }
  bool Update(const void* data, size_t size) { return EVP_DigestUpdate(ctx, data, size) == 1; }
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) return {};
    return UpperHex(digest, length);
  }
};

}  // namespace

MD5Hash::Running::Running() : ctx_(EVP_MD_CTX_new()) {
  EVP_MD_CTX* ctx = static_cast<EVP_MD_CTX*>(ctx_);
  if (ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
    EVP_MD_CTX_free(ctx);
    ctx_ = nullptr;
  }
}

MD5Hash::Running::~Running() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

// A failed step frees the context and leaves null, so later calls do nothing and Hex returns an
// empty string instead of the digest of part of the data.
void MD5Hash::Running::Update(const void* data, size_t size) {
  EVP_MD_CTX* ctx = static_cast<EVP_MD_CTX*>(ctx_);
  if (ctx && EVP_DigestUpdate(ctx, data, size) != 1) {
    EVP_MD_CTX_free(ctx);
    ctx_ = nullptr;
  }
}

std::string MD5Hash::Running::Hex() {
  EVP_MD_CTX* ctx = static_cast<EVP_MD_CTX*>(ctx_);
  if (!ctx) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const bool ok = EVP_DigestFinal_ex(ctx, digest, &length) == 1;
  EVP_MD_CTX_free(ctx);
  ctx_ = nullptr;
  if (!ok) return {};
  return UpperHex(digest, length);
}

struct MD5Hash::Background::Shared {
  static constexpr size_t kMaxQueued = 8;  // pieces waiting; the decoder hands over 256 KiB at a time

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<uint8_t>> queued;
  std::vector<std::vector<uint8_t>> spare;  // digested pieces, reused for the next copies
  bool closed = false;
  Running digest;
  std::thread worker;
  bool inline_ = false;  // no thread could be started

  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return closed || !queued.empty(); });
      if (queued.empty()) return;  // closed and drained
      std::vector<uint8_t> piece = std::move(queued.front());
      queued.pop_front();
      // The digest runs unlocked so that the writer can queue more meanwhile; no other thread
      // touches it until the worker is joined.
      lock.unlock();
      digest.Update(piece.data(), piece.size());
      lock.lock();
      spare.push_back(std::move(piece));
      changed.notify_all();
    }
  }
};

MD5Hash::Background::Background() : shared_(std::make_unique<Shared>()) {
  try {
    shared_->worker = std::thread([s = shared_.get()] { s->Work(); });
  } catch (const std::system_error&) {
    shared_->inline_ = true;
  }
}

MD5Hash::Background::~Background() {
  // No worker is left to join when Hex has already done it or none was started. Otherwise the join
  // must come before shared_ is released, as the thread works on a raw pointer to it.
  if (!shared_->worker.joinable()) return;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
  }
  shared_->changed.notify_all();
  shared_->worker.join();
}

void MD5Hash::Background::Update(const void* data, size_t size) {
  Shared& s = *shared_;
  if (s.inline_) {
    s.digest.Update(data, size);
    return;
  }
  std::unique_lock lock(s.mutex);
  s.changed.wait(lock, [&s] { return s.queued.size() < Shared::kMaxQueued; });
  std::vector<uint8_t> piece;
  if (!s.spare.empty()) {
    piece = std::move(s.spare.back());
    s.spare.pop_back();
  }
  // The copy is made unlocked so the worker is not held up. Two simultaneous callers could queue
  // their pieces in either order, so one writer at a time must feed the digest.
  lock.unlock();
  const auto* bytes = static_cast<const uint8_t*>(data);
  piece.assign(bytes, bytes + size);
  lock.lock();
  s.queued.push_back(std::move(piece));
  lock.unlock();
  s.changed.notify_all();
}

// Nothing empties the queue once the worker is joined, so no Update may follow this call.
std::string MD5Hash::Background::Hex() {
  Shared& s = *shared_;
  if (s.worker.joinable()) {
    {
      const std::lock_guard lock(s.mutex);
      s.closed = true;
    }
    s.changed.notify_all();
    s.worker.join();
  }
  return s.digest.Hex();
}

std::optional<std::string> MD5Hash::ComputeFile(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "Cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  DigestContext md5;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBufferSize]);
  // Doubles as the loop's state: the first reason stored stops the reading, and the file is still
  // closed below. An empty file stores none and yields the digest of no bytes.
  std::string failure = md5.ctx ? "" : "MD5 is not available";
  while (failure.empty()) {
    ssize_t n = ::read(fd, buffer.get(), kBufferSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = "Cannot read " + path + ": " + std::strerror(errno);
    } else if (n == 0) {
      break;
    } else if (!md5.Update(buffer.get(), static_cast<size_t>(n))) {
      failure = "MD5 is not available";
    }
  }
  ::close(fd);
  std::string hex = failure.empty() ? md5.Hex() : std::string();
  if (hex.empty()) {
    if (error) *error = failure.empty() ? "MD5 is not available" : failure;
    return std::nullopt;
  }
  return hex;
}

std::string MD5Hash::ComputeBytes(std::span<const uint8_t> bytes) {
  DigestContext md5;
  if (!md5.ctx || !md5.Update(bytes.data(), bytes.size())) return {};
  return md5.Hex();
}

}  // namespace Vantor
