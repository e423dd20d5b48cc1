/*
 * Turns frame time into whole steps and calls the Lua functions whose due step has come. Advance
 * collects the due ids first and looks each one up again before its call, so callbacks can add,
 * remove or clear timers meanwhile.
 */
#include "engine/lua/LuaTimers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/Log.h"
#include "engine/lua/LuaState.h"

namespace engine {

// Rounds up: 20 ms gives (20 + 19) / 20 = 1 step, 21 ms gives 2. The minimum of 1 keeps a timer
// added by a callback from falling due in the pass under way.
int64_t LuaTimers::StepsFor(int ms) const {
  if (ms <= 0) return 1;
  return std::max<int64_t>(1, (static_cast<int64_t>(ms) + kStepMs - 1) / kStepMs);
}

int LuaTimers::Add(int delayMs, int cycleMs, const LuaFunction& fn) {
  if (!fn.valid()) return 0;
  const int id = nextId_++;
  timers_.push_back(Timer{id, step_ + StepsFor(delayMs), cycleMs > 0 ? StepsFor(cycleMs) : 0, fn});
  return id;
}

bool LuaTimers::Remove(int id) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

bool LuaTimers::Has(int id) const {
  return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

void LuaTimers::Clear() { timers_.clear(); }

void LuaTimers::Advance(double seconds) {
  if (seconds > 0) elapsedMs_ += seconds * 1000.0;
  // Frame times arrive as floats: a hair of slack keeps 3 frames of 20 ms from reading as 59.999 ms.
  const auto step = static_cast<int64_t>(std::floor((elapsedMs_ + 1e-3) / kStepMs));
  if (step == step_) return;
  step_ = step;
  if (timers_.empty()) return;
  // Snapshot by due step, then id: callbacks may add or remove timers.
  std::sort(timers_.begin(), timers_.end(),
            [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.id < b.id; });
  dueIds_.clear();
  for (const Timer& t : timers_) {
    if (t.due > step_) break;
    dueIds_.push_back(t.id);
  }
  for (int id : dueIds_) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end()) continue;
    // Copied because the erase below, or a callback that grows the vector, would invalidate the
    // iterator and the function it leads to.
    const LuaFunction fn = it->fn;
    // Rescheduling in whole cycles keeps the rhythm: due 5 with cycle 2 at step 10 moves through 7
    // and 9 to 11.
    if (it->cycle > 0) {
      while (it->due <= step_) it->due += it->cycle;
    } else {
      timers_.erase(it);
    }
    LuaError error;
    fn.Call({LuaValue(id)}, &error);
    if (error.failed) {
      LuaState::Report(error);
      Log::Warning("Lua timer " + std::to_string(id) + " removed after an error");
      Remove(id);
    }
  }
}

}  // namespace engine
