#pragma once
// One worker of the download scheduler: a routine that runs the tasks of one queue one after another.
#include <memory>

#include "engine/routine/Routine.h"

class DownLoadTask;
class DownloadBehaviour;
class DownloadQueue;

class RunningTask : public std::enable_shared_from_this<RunningTask> {
 public:
  explicit RunningTask(DownloadBehaviour* owner);

  DownloadBehaviour* owner;
  // The task being run; none before the first and after the last.
  std::shared_ptr<DownLoadTask> currentTask;

  // Starts the worker routine on the owner. The routine holds the worker and the queue while it runs.
  void Run(std::shared_ptr<DownloadQueue> queue);
  // Ends the routine where it waits (the scheduler was cleared under it).
  void Stop();
  const engine::RoutineHandle& routine() const { return routine_; }

 private:
  static engine::Routine Start(std::shared_ptr<RunningTask> self, std::shared_ptr<DownloadQueue> queue);

  engine::RoutineHandle routine_;
};
