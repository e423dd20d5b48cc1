/*
 * Each started routine gets a task that records its outermost frame, the innermost suspended frame
 * and the wait that frame asked for. Awaiting a wait type writes the condition to the task and
 * returns control to the scheduler; the two frame passes test it and resume the innermost frame.
 * Nested routines share the task, and control passes directly between parent and child. Ending or
 * stopping only marks a task finished, since its frame may be on the call stack; Sweep destroys
 * finished frames once no routine is being resumed. Nothing here locks, so calls must come from
 * one thread.
 */
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/EventGuard.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace engine {

// --- Routine and its awaiters ---

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.Release();
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  RoutineTask* task = p.task;
  // A finished child hands control to its parent, which becomes the leaf again. A cancelled task
  // does not, so after a stop or an exception the parent never runs on; Resume then finishes the
  // task.
  if (p.continuation && task != nullptr && !task->cancelled) {
    task->leaf = p.continuation;
    return p.continuation;
  }
  if (task != nullptr && !p.continuation) task->finished = true;
  return std::noop_coroutine();
}

void Routine::WaitAwaiter::await_suspend(Handle h) noexcept {
  RoutineTask* task = h.promise().task;
  if (task == nullptr) return;
  task->leaf = h;
  task->kind = kind;
  task->frameSet = Time::frameCount();
  task->until = until;
  task->predicate = std::move(predicate);
  task->flag = flag;
  task->poll = poll;
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  RoutineTask* task = parent.promise().task;
  child.promise().task = task;
  child.promise().continuation = parent;
  if (task != nullptr) task->leaf = child;
  return child;
}

Routine::NestedAwaiter::~NestedAwaiter() {
  // The child's frame belongs to this awaiter, which lives in the parent's frame, so destroying
  // the outermost frame destroys the whole nest.
  if (child) child.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept {
  Log::Error("Routine ended by an exception: " + detail::CurrentExceptionText());
  if (task != nullptr) task->cancelled = true;
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitForSeconds w) {
  return WaitAwaiter::Make(WaitKind::Seconds, Time::time() + w.seconds);
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  return WaitAwaiter::Make(WaitKind::Realtime, Time::realtimeSinceStartup() + w.seconds);
}

// --- Scheduler ---

RoutineScheduler& RoutineScheduler::Instance() {
  static RoutineScheduler* scheduler = new RoutineScheduler();
  return *scheduler;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* host) {
  Routine::Handle h = routine.Release();
  if (!h) return RoutineHandle();
  auto task = std::make_unique<RoutineTask>();
  task->top = h;
  task->leaf = h;
  task->host = host;
  task->state = std::make_shared<RoutineState>();
  h.promise().task = task.get();
  RoutineTask* raw = task.get();
  tasks_.push_back(std::move(task));
  if (host != nullptr) host->routines_.push_back(raw);
  RoutineHandle result(raw->state);
  // The first step runs here, so a routine that never suspends is handed back already done.
  Resume(*raw);
  return result;
}

void RoutineScheduler::Resume(RoutineTask& task) {
  if (task.cancelled || task.finished) return;
  task.kind = WaitKind::None;
  task.running = true;
  ++resumeDepth_;
  task.leaf.resume();
  --resumeDepth_;
  task.running = false;
  // A stop requested during the step takes effect here, once the routine has suspended.
  if (task.finished || task.cancelled || task.top.done()) Finish(task);
}

void RoutineScheduler::Finish(RoutineTask& task) {
  // Handles and routines awaiting one see the end through this shared flag, which can outlive the
  // task.
  if (task.state && !task.state->done) task.state->done = true;
  task.finished = true;
  if (task.host != nullptr) {
    auto& list = task.host->routines_;
    list.erase(std::remove(list.begin(), list.end(), &task), list.end());
    task.host = nullptr;
  }
  sweepNeeded_ = true;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (!handle.valid() || handle.done()) return;
  for (auto& t : tasks_) {
    if (t->state == handle.state()) {
      t->cancelled = true;
      if (!t->running) Finish(*t);
      return;
    }
  }
}

void RoutineScheduler::StopAll(Behaviour* host) {
  if (host == nullptr) return;
  // Copy: Finish edits the host's list.
  std::vector<RoutineTask*> list;
  list.swap(host->routines_);
  for (RoutineTask* t : list) {
    t->cancelled = true;
    t->host = nullptr;  // the list is gone already, and the host may be freed before a running task returns
    if (!t->running) Finish(*t);
  }
}

bool RoutineScheduler::Ready(const RoutineTask& t, int64_t frame, bool endOfFrame) const {
  if (t.cancelled || t.finished || t.running) return false;
  // frameSet is not consulted here: an end-of-frame wait begun during frame 7 can end at the close
  // of frame 7, while a NextFrame begun then needs frame 8.
  if (endOfFrame) return t.kind == WaitKind::EndOfFrame;
  if (t.frameSet >= frame) return false;  // a wait begun in this frame ends in a later one
  switch (t.kind) {
    case WaitKind::NextFrame: return true;
    case WaitKind::Seconds: return Time::time() >= t.until;
    case WaitKind::Realtime: return Time::realtimeSinceStartup() >= t.until;
    case WaitKind::Predicate: return !t.predicate || t.predicate();
    case WaitKind::Flag: return t.poll == nullptr || t.poll(t.flag);
    default: return false;
  }
}

void RoutineScheduler::ResumeFrameWaits() {
  const int64_t frame = Time::frameCount();
  const size_t n = tasks_.size();  // routines started while resuming wait for the next pass
  for (size_t i = 0; i < n; ++i) {
    // Tasks are held by pointer, so t stays valid when a resumed routine starts another and tasks_
    // grows; removal waits for Sweep.
    RoutineTask& t = *tasks_[i];
    if (Ready(t, frame, false)) Resume(t);
  }
  Sweep();
}

void RoutineScheduler::ResumeEndOfFrameWaits() {
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (Ready(t, 0, true)) Resume(t);
  }
  Sweep();
}

void RoutineScheduler::Sweep() {
  if (!sweepNeeded_ || resumeDepth_ > 0) return;
  sweepNeeded_ = false;
  // Destroying a frame may run destructors that start or stop routines; collect first.
  std::vector<std::unique_ptr<RoutineTask>> dead;
  auto keep = tasks_.begin();
  for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
    if ((*it)->finished && !(*it)->running) {
      dead.push_back(std::move(*it));
    } else {
      if (keep != it) *keep = std::move(*it);
      ++keep;
    }
  }
  tasks_.erase(keep, tasks_.end());
  for (auto& t : dead) {
    if (t->top) t->top.destroy();
  }
}

void RoutineScheduler::Clear() {
  for (auto& t : tasks_) {
    t->cancelled = true;
    // A running task is only marked; Resume finishes it when its step returns, and a later sweep
    // frees it.
    if (!t->running) Finish(*t);
  }
  Sweep();
}

}  // namespace engine
