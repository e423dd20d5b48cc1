#pragma once
// The process-wide pool: worker threads (computation) and I/O threads (blocking transfers), each with its own queue.
#include <cstddef>
#include <functional>
#include <memory>

namespace engine {

class ThreadPool {
 public:
  using Work = std::function<void()>;

  // Maximums a fresh pool allows before anyone raises them; minimums start at zero (threads start lazily).
  static constexpr int kDefaultMaxWorkerThreads = 8;
  static constexpr int kDefaultMaxIoThreads = 8;

  // The pool shared by the whole process; it shuts down (joining its threads) at exit.
  static ThreadPool& Instance();

  ThreadPool();
  ~ThreadPool();  // Shutdown()
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queue work for a worker / an I/O thread. A thread is started when none is idle and the kind is below its
  // maximum. False (work not queued, nothing run) after Shutdown or for an empty function.
  bool QueueWork(Work work);
  bool QueueIO(Work work);

  // False, changing nothing, when a value is below 1 or below the matching minimum. Lowering a maximum lets the
  // surplus threads finish their current item and leave.
  bool SetMaxThreads(int workerThreads, int ioThreads);
  void GetMaxThreads(int& workerThreads, int& ioThreads) const;
  // Threads kept ready: raising a minimum starts that many threads of the kind at once. False, changing nothing,
  // when a value is negative or above the matching maximum.
  bool SetMinThreads(int workerThreads, int ioThreads);
  void GetMinThreads(int& workerThreads, int& ioThreads) const;

  // Threads alive now, for tests and diagnostics.
  int WorkerThreadCount() const;
  int IoThreadCount() const;

  // Refuses new work, lets the threads run everything already queued, then joins them. Idempotent. Called on a
  // thread of this pool it refuses new work but cannot join (that would wait for itself): it logs and returns false.
  bool Shutdown();
  bool IsShutDown() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
