/*
 * Keeps waiting tasks in a deque, added at the back and taken from the front, while a separate
 * running total grows with each add and is untouched by removal; nothing here locks.
 */
#include "bundle_update/DownloadQueue.h"

#include <utility>

DownloadQueue::DownloadQueue(uint32_t p) : priority(p) {}

std::shared_ptr<DownLoadTask> DownloadQueue::AddTask(DownLoadTask::Completion completion,
                                                     Vantor::AssetsRes::DownloadInfo info, bool required) {
  auto task = std::make_shared<DownLoadTask>(std::move(completion), std::move(info), required);
  AddTask(task);
  return task;
}

// The task must not be null: GetDownloadSize and TasksName dereference each entry unchecked.
void DownloadQueue::AddTask(std::shared_ptr<DownLoadTask> task) {
  tasks.push_back(std::move(task));
  ++totalCount;
}

std::shared_ptr<DownLoadTask> DownloadQueue::Dequeue() {
  if (tasks.empty()) return nullptr;
  std::shared_ptr<DownLoadTask> task = std::move(tasks.front());
  tasks.pop_front();
  return task;
}

uint64_t DownloadQueue::GetDownloadSize() const {
  uint64_t size = 0;
  for (const auto& task : tasks) size += task->Size();
  return size;
}

std::vector<std::string> DownloadQueue::TasksName() const {
  std::vector<std::string> names;
  names.reserve(tasks.size());
  for (const auto& task : tasks) {
    const std::string& bundle = task->BundleName();
    // Cuts at the last slash of either kind: "ui/icons.ab" gives "icons.ab", and a name without a
    // slash stays whole.
    const size_t slash = bundle.find_last_of("/\\");
    names.push_back(slash == std::string::npos ? bundle : bundle.substr(slash + 1));
  }
  return names;
}
