#pragma once
// Work handed to the main thread from any thread; the frame loop drains it once per frame.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Which thread is the main one: the player (or a test) marks it once at start.
class MainThread {
 public:
  static void Set();
  static bool IsCurrent();
  // True once a thread has been marked.
  static bool IsSet();
};

class MainThreadQueue {
 public:
  using Work = std::function<void()>;

  // The queue the frame loop drains.
  static MainThreadQueue& Instance();

  MainThreadQueue() = default;
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Safe from any thread; an empty function is ignored.
  void Post(Work work);
  // Runs, in posting order, what was posted before the call; work posted meanwhile waits for the next drain.
  // An exception escaping an item is logged and the rest still run. Answers the number of items run.
  // Refused (logged, nothing run) off the main thread once one is marked.
  size_t Drain();
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Work> queue_;
  std::vector<Work> running_;  // reused between drains so an idle frame allocates nothing
};

}  // namespace engine
