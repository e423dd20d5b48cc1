#pragma once
// The waiting bundle tasks of one download priority, first in first out.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bundle_update/DownLoadTask.h"

class DownloadQueue {
 public:
  explicit DownloadQueue(uint32_t priority);

  uint32_t priority;

  // Queues a new task for the bundle and counts it.
  std::shared_ptr<DownLoadTask> AddTask(DownLoadTask::Completion completion, Vantor::AssetsRes::DownloadInfo info,
                                        bool required);
  // Queues a task again (a retry after it gave up) and counts it once more.
  void AddTask(std::shared_ptr<DownLoadTask> task);
  // The next waiting task, or none.
  std::shared_ptr<DownLoadTask> Dequeue();

  // Tasks waiting.
  int32_t Count() const { return static_cast<int32_t>(tasks.size()); }
  // Tasks ever added to this queue; never decreases.
  int32_t TotalCount() const { return totalCount; }
  // Kilobytes of the waiting tasks.
  uint64_t GetDownloadSize() const;
  // File names of the waiting tasks' bundles, in queue order.
  std::vector<std::string> TasksName() const;

 private:
  std::deque<std::shared_ptr<DownLoadTask>> tasks;
  int32_t totalCount = 0;
};
