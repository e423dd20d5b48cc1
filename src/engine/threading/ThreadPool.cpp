/*
 * Runs queued functions on two separate sets of threads, one lane each, with a single mutex
 * guarding both lanes and the thread table. Queue adds an item, starts a thread when the idle ones
 * cannot cover the queue, and wakes one; every thread sits in Run, which takes items in order,
 * runs them unlocked and waits when there are none. Shutdown raises a flag, wakes all waiters and
 * joins outside the mutex while the threads drain what is queued. A thread that leaves after a
 * lowered maximum records its id, and the next thread start joins it.
 */
#include "engine/threading/ThreadPool.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

struct ThreadPool::Impl {
  // Threads hold a pointer to their lane and wait on its condition variable, so a lane must stay
  // at one address for as long as they run. The setters keep min at or below max.
  struct Lane {
    Lane(const char* laneName, int maxThreads) : name(laneName), max(maxThreads) {}
    const char* name;
    int max;
    int min = 0;
    int alive = 0;  // threads inside Run
    int idle = 0;   // threads waiting for work
    std::deque<Work> queue;
    std::condition_variable wake;
  };

  mutable std::mutex mutex;
  std::mutex joinMutex;  // a second Shutdown waits until the first has joined everything
  bool shutdown = false;
  Lane workers{"worker", kDefaultMaxWorkerThreads};
  Lane io{"I/O", kDefaultMaxIoThreads};
  // Keyed by id so that a leaving thread can name its own entry in retired without touching its
  // handle.
  std::unordered_map<uint64_t, std::thread> threads;
  std::vector<uint64_t> retired;  // threads that left after a lowered maximum, still to be joined
  uint64_t nextId = 1;

  // Set by Run on each pool thread, so Shutdown can tell that it would be joining itself. Threads
  // of another pool hold a different pointer and may shut this one down.
  static thread_local const Impl* current;

  bool Queue(Lane& lane, Work work);
  void StartThread(Lane& lane);  // mutex held
  void JoinRetired();            // mutex held; retired threads no longer need it
  void Run(Lane* lane, uint64_t id);
  static void RunSafely(const Lane& lane, Work& work);
};

thread_local const ThreadPool::Impl* ThreadPool::Impl::current = nullptr;

void ThreadPool::Impl::JoinRetired() {
  for (uint64_t id : retired) {
    auto it = threads.find(id);
    if (it == threads.end()) continue;
    // Joining with the mutex held cannot deadlock: a retiring thread adds its id and lowers alive
    // in one hold of the mutex, so once the id is visible here that thread needs the lock no more.
    it->second.join();
    threads.erase(it);
  }
  retired.clear();
}

void ThreadPool::Impl::StartThread(Lane& lane) {
  JoinRetired();
  uint64_t id = nextId++;
  // Counted before the thread exists, because the new thread blocks on the mutex until the caller
  // releases it, and the caller's limit checks must already include it.
  ++lane.alive;
  try {
    threads.emplace(id, std::thread(&Impl::Run, this, &lane, id));
  } catch (const std::system_error& e) {
    // Undoing the count is also the failure signal: callers that loop compare alive before and
    // after.
    --lane.alive;
    Log::Error(std::string("ThreadPool (") + lane.name + "): cannot start a thread: " + e.what());
  }
}

bool ThreadPool::Impl::Queue(Lane& lane, Work work) {
  if (!work) return false;
  std::lock_guard<std::mutex> lock(mutex);
  // Checked under the same mutex that Shutdown sets the flag with, so no item can slip in once the
  // flag is set.
  if (shutdown) return false;
  lane.queue.push_back(std::move(work));
  // Idle threads already woken but not yet running still count as idle, so this never over-starts.
  if (lane.queue.size() > static_cast<size_t>(lane.idle) && lane.alive < lane.max) StartThread(lane);
  // A notification that finds nobody waiting is not lost work, since Run looks at the queue again
  // before it waits.
  lane.wake.notify_one();
  return true;
}

// An exception leaving a thread's function would terminate the process, so whatever an item throws
// is logged and the thread carries on.
void ThreadPool::Impl::RunSafely(const Lane& lane, Work& work) {
  try {
    work();
  } catch (const std::exception& e) {
    Log::Exception(std::string("ThreadPool (") + lane.name + "): a work item threw: " + e.what());
  } catch (...) {
    Log::Exception(std::string("ThreadPool (") + lane.name + "): a work item threw an unknown exception");
  }
}

void ThreadPool::Impl::Run(Lane* lanePtr, uint64_t id) {
  Lane& lane = *lanePtr;
  current = this;
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    // Surplus threads leave before taking another item. With 8 alive and a maximum lowered to 6,
    // the first two to get here leave, and the third sees 6 and stays. During shutdown nobody
    // retires, so all of them help drain the queue.
    if (!shutdown && lane.alive > lane.max) {
      retired.push_back(id);
      break;
    }
    if (!lane.queue.empty()) {
      Work work = std::move(lane.queue.front());
      lane.queue.pop_front();
      // Items run unlocked so that other threads can proceed and the item itself may queue more
      // work.
      lock.unlock();
      RunSafely(lane, work);
      work = nullptr;  // captured state is released outside the lock
      lock.lock();
      continue;
    }
    // Reached only with an empty queue, which is why items accepted before shutdown still run.
    if (shutdown) break;
    ++lane.idle;
    // A wake-up promises nothing, as it may be spurious or another thread may have taken the item,
    // so the loop tests every condition afresh.
    lane.wake.wait(lock);
    --lane.idle;
  }
  --lane.alive;
}

ThreadPool& ThreadPool::Instance() {
  // Never destroyed, so work queued by late exit code is refused instead of touching a dead pool.
  static ThreadPool* pool = [] {
    auto* p = new ThreadPool();
    // Registered inside the static's initializer, hence once; the handler's own Instance() call
    // runs at exit, when the pool already exists.
    std::atexit([] { Instance().Shutdown(); });
    return p;
  }();
  return *pool;
}

ThreadPool::ThreadPool() : impl_(std::make_unique<Impl>()) {}

ThreadPool::~ThreadPool() { Shutdown(); }

bool ThreadPool::QueueWork(Work work) { return impl_->Queue(impl_->workers, std::move(work)); }

bool ThreadPool::QueueIO(Work work) { return impl_->Queue(impl_->io, std::move(work)); }

bool ThreadPool::SetMaxThreads(int workerThreads, int ioThreads) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Both pairs are checked before either is stored, so a refusal changes nothing. A lane with a
  // maximum of 0 could never run its queue.
  if (workerThreads < 1 || ioThreads < 1 || workerThreads < impl_->workers.min || ioThreads < impl_->io.min) {
    return false;
  }
  impl_->workers.max = workerThreads;
  impl_->io.max = ioThreads;
  // Surplus threads notice on waking; queued work may now fit more threads.
  for (Impl::Lane* lane : {&impl_->workers, &impl_->io}) {
    lane->wake.notify_all();
    while (!impl_->shutdown && lane->alive < lane->max &&
           lane->queue.size() > static_cast<size_t>(lane->idle)) {
      int before = lane->alive;
      impl_->StartThread(*lane);
      // An unchanged count means the start failed; without this exit the loop would spin while
      // holding the mutex.
      if (lane->alive == before) break;
    }
  }
  return true;
}

void ThreadPool::GetMaxThreads(int& workerThreads, int& ioThreads) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  workerThreads = impl_->workers.max;
  ioThreads = impl_->io.max;
}

bool ThreadPool::SetMinThreads(int workerThreads, int ioThreads) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (workerThreads < 0 || ioThreads < 0 || workerThreads > impl_->workers.max || ioThreads > impl_->io.max) {
    return false;
  }
  impl_->workers.min = workerThreads;
  impl_->io.min = ioThreads;
  for (Impl::Lane* lane : {&impl_->workers, &impl_->io}) {
    // Only raising a minimum has an effect on threads: Run never consults min, so lowering it
    // stops none.
    while (!impl_->shutdown && lane->alive < lane->min) {
      int before = lane->alive;
      impl_->StartThread(*lane);
      if (lane->alive == before) break;
    }
  }
  return true;
}

void ThreadPool::GetMinThreads(int& workerThreads, int& ioThreads) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  workerThreads = impl_->workers.min;
  ioThreads = impl_->io.min;
}

int ThreadPool::WorkerThreadCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->workers.alive;
}

int ThreadPool::IoThreadCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->io.alive;
}

bool ThreadPool::Shutdown() {
  std::lock_guard<std::mutex> joining(impl_->joinMutex);
  std::vector<std::thread> toJoin;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The flag and the wake-ups come before the own-thread check, so even a refused call stops new
    // work and lets the threads finish. The handles stay in the table for a later call from
    // outside to join.
    impl_->shutdown = true;
    impl_->workers.wake.notify_all();
    impl_->io.wake.notify_all();
    if (Impl::current == impl_.get()) {
      Log::Error("ThreadPool: Shutdown called on one of its own threads; new work is refused, threads not joined");
      return false;
    }
    // The handles, those of retired threads included, are moved out because the threads need the
    // mutex to drain the queue and leave; joining them under it would deadlock.
    for (auto& [id, thread] : impl_->threads) toJoin.push_back(std::move(thread));
    impl_->threads.clear();
    impl_->retired.clear();
  }
  for (std::thread& t : toJoin) t.join();
  return true;
}

bool ThreadPool::IsShutDown() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->shutdown;
}

}  // namespace engine
