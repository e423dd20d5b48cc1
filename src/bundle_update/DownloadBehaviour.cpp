#include "bundle_update/DownloadBehaviour.h"

#include <algorithm>
#include <utility>

#include "bundle_update/DownloadQueue.h"
#include "bundle_update/RunningTask.h"
#include "engine/web/Reachability.h"

DownloadBehaviour::~DownloadBehaviour() = default;

int32_t DownloadBehaviour::LimitForNetwork() {
  switch (engine::Reachability::Get()) {
    case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
      return 3;
    case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
      return 2;
    case engine::NetworkReachability::NotReachable:
      break;
  }
  return 0;
}

void DownloadBehaviour::Awake() { parallelLimit = LimitForNetwork(); }

engine::Routine DownloadBehaviour::WaitForNetwork() {
  co_await DownLoadTask::CheckNetworkReachable();
  parallelLimit = LimitForNetwork();
}

void DownloadBehaviour::EnqueueDownload(const Vantor::AssetsRes::DownloadInfo& info,
                                        DownLoadTask::Completion completion, bool required) {
  Enqueue(nullptr, &info, std::move(completion), required);
}

void DownloadBehaviour::Requeue(std::shared_ptr<DownLoadTask> task) {
  if (task == nullptr) return;
  const bool required = task->required;
  Enqueue(std::move(task), nullptr, {}, required);
}

void DownloadBehaviour::Enqueue(std::shared_ptr<DownLoadTask> task, const Vantor::AssetsRes::DownloadInfo* info,
                                DownLoadTask::Completion completion, bool required) {
  const uint32_t priority = task ? task->Priority() : info->item.priority;
  std::shared_ptr<DownloadQueue>& queue = queueByPriority[priority];
  if (queue == nullptr) queue = std::make_shared<DownloadQueue>(priority);
  // Back in the list when it ran empty before (or is new), before the first queue of a higher priority.
  if (std::find(queueList.begin(), queueList.end(), queue) == queueList.end()) {
    auto at = std::find_if(queueList.begin(), queueList.end(),
                           [priority](const std::shared_ptr<DownloadQueue>& q) { return q->priority > priority; });
    queueList.insert(at, queue);
  }
  if (task) {
    queue->AddTask(std::move(task));
  } else {
    queue->AddTask(std::move(completion), *info, required);
  }
  if (priority <= 9) ++requiredCount;
  ++totalCount;
  SetEnabled(true);
}

void DownloadBehaviour::Clear() {
  ++run_;
  ClearQueues();
}

void DownloadBehaviour::ClearQueues() {
  // Moved out first: a stopped worker's routine may call back into this list while it unwinds.
  std::vector<std::shared_ptr<RunningTask>> workers = std::move(runningTasks);
  runningTasks.clear();
  for (const auto& worker : workers) worker->Stop();
  queueList.clear();
  queueByPriority.clear();
  totalCount = 0;
  requiredCount = 0;
}

int32_t DownloadBehaviour::GetRequiredTasksCount(uint32_t maxPriority) const {
  int32_t count = 0;
  for (const auto& [priority, queue] : queueByPriority) {
    if (priority <= maxPriority) count += queue->TotalCount();
  }
  return count;
}

int32_t DownloadBehaviour::GetTotalTasksCount() const {
  int32_t count = 0;
  for (const auto& [priority, queue] : queueByPriority) count += queue->TotalCount();
  return count;
}

uint64_t DownloadBehaviour::GetDownloadSize(uint32_t maxPriority) const {
  uint64_t size = 0;
  for (const auto& [priority, queue] : queueByPriority) {
    if (priority <= maxPriority) size += queue->GetDownloadSize();
  }
  return size;
}

float DownloadBehaviour::WholeProcess() const {
  if (totalCount == 0) return 1.0f;
  int32_t waiting = 0;
  for (const auto& queue : queueList) waiting += queue->TotalCount();
  return 1.0f - static_cast<float>(waiting) / static_cast<float>(totalCount);
}

float DownloadBehaviour::RequiredProcess() const {
  if (requiredCount == 0) return 1.0f;
  int32_t waiting = 0;
  for (const auto& queue : queueList) {
    if (queue->priority <= 9) waiting += queue->TotalCount();
  }
  return 1.0f - static_cast<float>(waiting) / static_cast<float>(requiredCount);
}

void DownloadBehaviour::RemoveRunningTask(const RunningTask* worker) {
  std::erase_if(runningTasks, [worker](const std::shared_ptr<RunningTask>& w) { return w.get() == worker; });
}

void DownloadBehaviour::Update() {
  if (totalCount == 0) return;
  if (!queueList.empty() || !runningTasks.empty()) {
    // Made offline, the limit is 0 and no worker would ever start: wait for the network, then read it.
    if (parallelLimit <= 0) {
      if (networkWait_.done()) networkWait_ = StartCoroutine(WaitForNetwork());
      if (parallelLimit <= 0) return;
    }
    StartTasks();
  } else {
    // The run's work is over, but the run is not: a failure box of its tasks may still queue one again.
    ClearQueues();
    SetEnabled(false);
  }
}

void DownloadBehaviour::StartTasks() {
  int i = 0;
  // The running count is taken anew before each start, as workers may end inside the start.
  while (i < parallelLimit - static_cast<int>(runningTasks.size())) {
    // Emptied queues before it are gone, so the front is the current queue; taken anew because a
    // start may change the list (a task's completion can clear the scheduler).
    auto node = queueList.begin();
    std::shared_ptr<DownloadQueue> chosen;
    while (node != queueList.end()) {
      const std::shared_ptr<DownloadQueue>& queue = *node;
      if (queue->priority > 9 && !runningTasks.empty()) {
        const std::shared_ptr<DownLoadTask>& oldest = runningTasks.front()->currentTask;
        // Background bundles wait while the oldest worker brings a required one.
        if (oldest != nullptr && oldest->Priority() < 10) return;
      }
      if (queue->Count() > 0) {
        chosen = queue;
        break;
      }
      node = queueList.erase(node);
    }
    if (chosen == nullptr) return;
    auto worker = std::make_shared<RunningTask>(this);
    // Listed before it runs: a worker whose tasks all end at once removes itself inside Run.
    runningTasks.push_back(worker);
    worker->Run(chosen);
    ++i;
  }
}
