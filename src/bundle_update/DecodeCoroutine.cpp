/*
 * Runs one LZMA decode as a pool job that a coroutine can wait for. Create builds the job and
 * queues DoWork; byte input is first written to a staging file, so both kinds of input reach the
 * decoder as a path. The worker fills in digest and success before it releases finished, and the
 * waiting side must read them only after seeing that flag.
 */
#include "bundle_update/DecodeCoroutine.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "bundle_update/lzma.h"
#include "engine/threading/ThreadPool.h"
#include "foundation/Logger.h"
#include "foundation/Utils.h"

namespace Vantor {

namespace {

// The first call for "x" gives "x_@decode@.~0000000000000001". The ending takes 18 characters plus
// the terminator, within the 24 bytes. The atomic increment gives concurrent callers different
// numbers. The byte constructor can still read destPath here because sourcePath_ is declared, and
// so initialized, before destPath_ is moved into.
std::string StagingPath(const std::string& destPath) {
  static std::atomic<uint64_t> serial{0};
  char ending[24];
  std::snprintf(ending, sizeof ending, ".~%016llx", static_cast<unsigned long long>(++serial));
  return destPath + DecodeCoroutine::kBytesSuffix + ending;
}

}  // namespace

std::shared_ptr<DecodeCoroutine> DecodeCoroutine::Create(std::string sourcePath, std::string destPath,
                                                         uint64_t maxOutput) {
  // Start is a separate step because shared_from_this works only once a shared_ptr owns the job,
  // which is not yet so in the constructor.
  auto job = std::make_shared<DecodeCoroutine>(PassKey{}, std::move(sourcePath), std::move(destPath), maxOutput);
  job->Start();
  return job;
}

std::shared_ptr<DecodeCoroutine> DecodeCoroutine::Create(std::vector<uint8_t> sourceBytes, std::string destPath,
                                                         uint64_t maxOutput) {
  auto job = std::make_shared<DecodeCoroutine>(PassKey{}, std::move(sourceBytes), std::move(destPath), maxOutput);
  job->Start();
  return job;
}

DecodeCoroutine::DecodeCoroutine(PassKey, std::string sourcePath, std::string destPath, uint64_t maxOutput)
    : sourcePath_(std::move(sourcePath)), destPath_(std::move(destPath)), maxOutput_(maxOutput) {}

// The temporary file's name is fixed here rather than on the worker, so the main thread may read it at any time.
DecodeCoroutine::DecodeCoroutine(PassKey, std::vector<uint8_t> sourceBytes, std::string destPath, uint64_t maxOutput)
    : sourceBytes_(std::move(sourceBytes)),
      sourcePath_(StagingPath(destPath)),
      destPath_(std::move(destPath)),
      maxOutput_(maxOutput) {}

bool DecodeCoroutine::Start() {
  // exchange lets exactly one caller through, even when two call at once.
  if (started_.exchange(true)) return false;
  std::shared_ptr<DecodeCoroutine> self = shared_from_this();
  if (!engine::ThreadPool::Instance().QueueWork([self] { self->DoWork(); })) {
    Logger::LogError("Error in decoding: the thread pool refused the job for " + sourcePath_);
    // No worker will set the flag in this case; without this store the waiting routine would never
    // resume. success_ is still false.
    finished.store(true, std::memory_order_release);
  }
  return true;
}

void DecodeCoroutine::DoWork() {
  // Whatever happens below, the waiting routine must be released.
  struct FinishGuard {
    // Declared first and so destroyed last: finished is set after the staging file's removal, on
    // the exception path too.
    std::atomic<bool>& flag;
    ~FinishGuard() { flag.store(true, std::memory_order_release); }
  } guard{finished};

  try {
    if (sourceBytes_) Utils::SaveByteArray(&*sourceBytes_, sourcePath_);
    std::string error;
    int rc;
    {
      // Only the decode is serialized; saving and removing the staging file can overlap with other
      // jobs.
      std::lock_guard<std::mutex> lock(lzma::LockObj);
      rc = lzma::LzmaUtilDecode(sourcePath_, destPath_, &error, maxOutput_, &digest_);
    }
    if (rc != lzma::kSuccess) digest_.clear();
    // Relaxed is enough, as the release store to finished publishes this value and digest_ to a
    // reader that acquires it.
    success_.store(rc == lzma::kSuccess, std::memory_order_relaxed);
    if (rc != lzma::kSuccess) {
      Logger::LogError("Error in decoding:" + std::to_string(rc) + "  " + sourcePath_);
      Logger::LogError(error);
    }
  } catch (const std::exception& e) {
    Logger::LogError(std::string("Error in decoding: ") + e.what());
  }

  // The temporary copy of the bytes goes in every case: a failed save or decode has no use for it either.
  if (sourceBytes_) {
    // Reached only for byte input. A source given by path stays, and its owner deletes it, as
    // DownLoadTask::Download does with its raw file.
    std::error_code ec;
    std::filesystem::remove(sourcePath_, ec);
    if (ec) Logger::LogError("Error in decoding: cannot delete " + sourcePath_ + ": " + ec.message());
  }
}

}  // namespace Vantor
