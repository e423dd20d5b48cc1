#pragma once
// Wait object that LZMA-decodes a file or a byte array into a file on a pool thread, one decode at a time.
//
//   auto job = DecodeCoroutine::Create(bytes, path);
//   co_await job;            // the routine keeps the job alive while it waits
//   if (job->Success()) ...
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantor {

class DecodeCoroutine : public std::enable_shared_from_this<DecodeCoroutine> {
  struct PassKey {};

 public:
  // Construct and start at once. The pool thread holds the job too, so dropping it early is safe.
  // maxOutput, when not 0, caps the decoded size for this file (below lzma's global cap).
  static std::shared_ptr<DecodeCoroutine> Create(std::string sourcePath, std::string destPath,
                                                 uint64_t maxOutput = 0);
  // The bytes go to a staging file of this job's own, destPath + "_@decode@" + a unique ending, and
  // that file is removed after decoding: two jobs for one destination never share it.
  static std::shared_ptr<DecodeCoroutine> Create(std::vector<uint8_t> sourceBytes, std::string destPath,
                                                 uint64_t maxOutput = 0);

  DecodeCoroutine(PassKey, std::string sourcePath, std::string destPath, uint64_t maxOutput);
  DecodeCoroutine(PassKey, std::vector<uint8_t> sourceBytes, std::string destPath, uint64_t maxOutput);
  DecodeCoroutine(const DecodeCoroutine&) = delete;
  DecodeCoroutine& operator=(const DecodeCoroutine&) = delete;

  // Queues the work on the pool once; false when it was started before. When the pool refuses the
  // work the job finishes at once without success.
  bool Start();

  // Set by the worker as its last action (release); a routine awaiting the job polls it once per frame.
  std::atomic<bool> finished{false};

  bool keepWaiting() const { return !finished.load(std::memory_order_acquire); }
  // True only when decoding reported success; meaningful once finished.
  bool Success() const { return success_.load(std::memory_order_relaxed); }
  // The MD5 of the decoded bytes (upper-case hex), taken as they were written; readable once finished,
  // empty after a failure.
  const std::string& Digest() const { return digest_; }

  const std::optional<std::vector<uint8_t>>& sourceBytes() const { return sourceBytes_; }
  const std::string& sourcePath() const { return sourcePath_; }
  const std::string& destPath() const { return destPath_; }
  uint64_t maxOutput() const { return maxOutput_; }

  // The staging file's name is the destination + this + ".~" and 16 hexadecimal digits; "~" never
  // appears in a bundle name, so it cannot meet a cached file either.
  static constexpr const char* kBytesSuffix = "_@decode@";

 private:
  void DoWork();

  const std::optional<std::vector<uint8_t>> sourceBytes_;
  const std::string sourcePath_;
  const std::string destPath_;
  const uint64_t maxOutput_;
  std::string digest_;  // written by the worker before finished
  std::atomic<bool> success_{false};
  std::atomic<bool> started_{false};
};

}  // namespace Vantor
