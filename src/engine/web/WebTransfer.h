#pragma once
// State of one transfer shared by its WebRequest and the I/O thread (internal to engine/web).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"

namespace engine {

struct WebTransfer {
  enum class Kind : uint8_t { Http, File, Jar };

  // Fixed before the transfer is queued; read-only afterwards.
  Kind kind = Kind::Http;
  std::string url;
  std::string method;
  WebHeaders headers;
  bool hasBody = false;
  std::string body;
  std::string contentType;
  WebForm multipartForm;  // used when not empty
  long timeoutSeconds = 0;
  uint64_t maxBytes = 0;  // largest body taken; 0 is no limit
  std::string downloadPath;
  std::function<void()> onFinished;  // runs on the finishing thread, after `done` is set

  // Progress, written by the I/O thread while running.
  std::atomic<uint64_t> downloaded{0};
  std::atomic<uint64_t> downloadTotal{0};
  std::atomic<uint64_t> uploaded{0};
  std::atomic<uint64_t> uploadTotal{0};

  // The outcome is written once under the lock; `done` is raised with it and never lowered.
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<bool> done{false};
  WebOutcome outcome;

  // Stores the outcome, wakes waiters and, when `notify`, runs onFinished. Later calls do nothing.
  void Finish(WebOutcome result, bool notify) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (done.load(std::memory_order_relaxed)) return;
      outcome = std::move(result);
      done.store(true, std::memory_order_release);
    }
    finished.notify_all();
    if (notify && onFinished) onFinished();
  }

  void WaitUntilDone() {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return done.load(std::memory_order_relaxed); });
  }
};

}  // namespace engine
