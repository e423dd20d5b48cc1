#pragma once
// Runs the started routines: resumes each when its wait is over, stops those whose host is gone.
#include <memory>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

struct RoutineTask {
  Routine::Handle top;
  std::coroutine_handle<> leaf;  // innermost running nested routine
  Behaviour* host = nullptr;
  std::shared_ptr<RoutineState> state;
  WaitKind kind = WaitKind::None;
  int64_t frameSet = 0;  // frame in which the present wait began
  double until = 0;
  std::function<bool()> predicate;
  const void* flag = nullptr;
  bool (*poll)(const void*) = nullptr;
  bool running = false;
  bool cancelled = false;
  bool finished = false;
};

class RoutineScheduler {
 public:
  static RoutineScheduler& Instance();

  // Starts the routine (its first step runs now). Host may be null for engine-level routines.
  RoutineHandle Start(Routine routine, Behaviour* host);
  void Stop(const RoutineHandle& handle);
  void StopAll(Behaviour* host);

  // Called by the frame loop: after the every-frame events, and at the end of the frame.
  void ResumeFrameWaits();
  void ResumeEndOfFrameWaits();
  // Destroys every routine at once (engine reset).
  void Clear();

  size_t Count() const { return tasks_.size(); }

 private:
  void Resume(RoutineTask& task);
  void Finish(RoutineTask& task);
  void Sweep();
  bool Ready(const RoutineTask& task, int64_t frame, bool endOfFrame) const;

  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  bool sweepNeeded_ = false;
  int resumeDepth_ = 0;
};

}  // namespace engine
