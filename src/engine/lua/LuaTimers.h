#pragma once
// Script timers on a 20 ms step: a Lua function called after a delay and then every cycle. Driven once per
// frame by the server with the frame's unscaled time; a timer fires at most once per frame (missed cycles are
// skipped, not replayed). A timer whose function raises is logged and removed.
#include <cstdint>
#include <vector>

#include "engine/lua/LuaFunction.h"

namespace engine {

class LuaTimers {
 public:
  static constexpr int kStepMs = 20;

  // Calls fn(id) once delayMs from now (rounded up to the step, at least one step), then every cycleMs when
  // cycleMs > 0. Answers the timer's id (> 0), or 0 when fn is not a function.
  int Add(int delayMs, int cycleMs, const LuaFunction& fn);
  bool Remove(int id);
  bool Has(int id) const;
  size_t count() const { return timers_.size(); }
  void Clear();

  // Advances the clock and runs the timers that fell due, earliest first.
  void Advance(double seconds);

 private:
  struct Timer {
    int id;
    int64_t due;    // step at which it fires
    int64_t cycle;  // steps between firings, 0 = once
    LuaFunction fn;
  };
  int64_t StepsFor(int ms) const;

  std::vector<Timer> timers_;
  std::vector<int> dueIds_;  // reused every step
  double elapsedMs_ = 0;
  int64_t step_ = 0;
  int nextId_ = 1;
};

}  // namespace engine
