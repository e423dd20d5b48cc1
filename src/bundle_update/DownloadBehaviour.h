#pragma once
// The download scheduler on the main object: bundle tasks in one queue per priority, and once per frame
// workers started up to a limit set by the kind of network (3 on Wi-Fi, 2 on mobile data). Made while the
// device is offline, it waits for the network (with the reachability toast) and then reads the limit.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "bundle_update/DownLoadTask.h"
#include "bundle_update/DownloadInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"

class DownloadQueue;
class RunningTask;

class DownloadBehaviour : public engine::Behaviour {
 public:
  DownloadBehaviour() = default;
  ~DownloadBehaviour() override;

  int32_t parallelLimit = 0;
  std::list<std::shared_ptr<DownloadQueue>> queueList;                 // ascending priority; a queue leaves once empty
  std::map<uint32_t, std::shared_ptr<DownloadQueue>> queueByPriority;  // until Clear
  std::vector<std::shared_ptr<RunningTask>> runningTasks;              // in start order
  int32_t totalCount = 0;                                              // tasks enqueued since the last Clear
  int32_t requiredCount = 0;                                           // of them, priority 0 to 9

  // Queues a task for the bundle in the queue of its priority and switches the scheduler on.
  void EnqueueDownload(const Vantor::AssetsRes::DownloadInfo& info, DownLoadTask::Completion completion, bool required);
  // Queues a task that gave up once more (the "retry" of its failure dialog), counted like a new one.
  void Requeue(std::shared_ptr<DownLoadTask> task);
  // Forgets every queue and worker and zeroes the counters, and begins a new run. Workers still running
  // are stopped, so tasks of an earlier run neither run beside the limit of the next one nor report into it.
  void Clear();
  // The update run the queues belong to; a new one begins with every Clear from outside.
  uint64_t run() const { return run_; }

  // Tasks ever queued with priority 0 to maxPriority.
  int32_t GetRequiredTasksCount(uint32_t maxPriority) const;
  int32_t GetTotalTasksCount() const;
  // Kilobytes of the tasks still waiting with priority up to maxPriority.
  uint64_t GetDownloadSize(uint32_t maxPriority) const;
  // 1 when nothing was queued; otherwise advances as queues run empty.
  float WholeProcess() const;
  float RequiredProcess() const;

  void RemoveRunningTask(const RunningTask* worker);

  void Awake() override;
  void Update() override;

 private:
  // The limit for the device's reachability now: 0 when it is not reachable.
  static int32_t LimitForNetwork();
  void StartTasks();
  void ClearQueues();
  engine::Routine WaitForNetwork();
  void Enqueue(std::shared_ptr<DownLoadTask> task, const Vantor::AssetsRes::DownloadInfo* info,
               DownLoadTask::Completion completion, bool required);

  uint64_t run_ = 0;
  engine::RoutineHandle networkWait_;
};
