/*
 * Runs the tasks of one queue in sequence as a coroutine on the owner. Run starts the loop, and
 * each pass takes a task and waits for its request to finish. An empty queue makes the worker
 * remove itself from the owner and end.
 */
#include "bundle_update/RunningTask.h"

#include <utility>

#include "bundle_update/DownLoadTask.h"
#include "bundle_update/DownloadBehaviour.h"
#include "bundle_update/DownloadQueue.h"

RunningTask::RunningTask(DownloadBehaviour* o) : owner(o) {}

void RunningTask::Run(std::shared_ptr<DownloadQueue> queue) {
  // shared_from_this needs a shared_ptr to own this worker already.
  routine_ = owner->StartCoroutine(Start(shared_from_this(), std::move(queue)));
}

void RunningTask::Stop() {
  if (owner != nullptr && !routine_.done()) owner->StopCoroutine(routine_);
  currentTask.reset();
}

engine::Routine RunningTask::Start(std::shared_ptr<RunningTask> self, std::shared_ptr<DownloadQueue> queue) {
  while (true) {
    self->currentTask = queue->Dequeue();
    if (self->currentTask == nullptr) {
      self->owner->RemoveRunningTask(self.get());
      co_return;
    }
    // Held here too: the worker's field may be reset by Stop while the task's routine unwinds.
    std::shared_ptr<DownLoadTask> task = self->currentTask;
    co_await task->ReqWWW(self->owner);
  }
}
