/*
 * Posted work gathers in queue_ under the mutex, and Drain swaps the whole list out and runs it
 * with the mutex released, so items may post more without deadlock. Two buffers trade places
 * between drains to keep their capacity. The main thread's id is a process-wide atomic that stays
 * a default id until Set is called.
 */
#include "engine/threading/MainThreadQueue.h"

#include <atomic>
#include <exception>
#include <string>
#include <thread>

#include "engine/log/Log.h"

namespace engine {
namespace {

std::atomic<std::thread::id> gMainThread{};

}  // namespace

void MainThread::Set() { gMainThread.store(std::this_thread::get_id(), std::memory_order_release); }

bool MainThread::IsCurrent() { return gMainThread.load(std::memory_order_acquire) == std::this_thread::get_id(); }

bool MainThread::IsSet() { return gMainThread.load(std::memory_order_acquire) != std::thread::id(); }

MainThreadQueue& MainThreadQueue::Instance() {
  static MainThreadQueue* queue = new MainThreadQueue();  // never destroyed: other threads may post during exit
  return *queue;
}

void MainThreadQueue::Post(Work work) {
  if (!work) return;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(work));
}

size_t MainThreadQueue::Drain() {
  if (MainThread::IsSet() && !MainThread::IsCurrent()) {
    Log::Error("MainThreadQueue: Drain called off the main thread; nothing run");
    return 0;
  }
  std::vector<Work> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return 0;
    batch.swap(running_);
    batch.swap(queue_);  // queue_ takes the spare (empty) buffer
  }
  for (Work& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::Exception(std::string("MainThreadQueue: a posted item threw: ") + e.what());
    } catch (...) {
      Log::Exception("MainThreadQueue: a posted item threw an unknown exception");
    }
    // Destroys what the item captured before the next one runs.
    work = nullptr;
  }
  size_t ran = batch.size();
  batch.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  // clear keeps the capacity, so the emptied buffer becomes the spare for the next swap; the
  // larger of the two is kept.
  if (running_.capacity() < batch.capacity()) running_.swap(batch);
  return ran;
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

}  // namespace engine
