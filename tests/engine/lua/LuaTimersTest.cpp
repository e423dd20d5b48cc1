/*
 * Checks the timers that scripts create through LuaTimer by stepping the engine with chosen frame
 * lengths. Count(name) builds a Lua closure that increments fired[name], and Fired reads that
 * counter back from C++. Frames of 0.02 s match one 20 ms timer step, so frame counts translate
 * directly into steps.
 */
#include "engine/lua/LuaTimers.h"

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/log/LogCapture.h"

namespace {

using engine::LuaValue;

class LuaTimersTest : public vtest::LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    Frames(1, 0.0f);  // the proxy's first frame starts it; updates follow
    Run("fired = {} function Count(name) return function(id) fired[name] = (fired[name] or 0) + 1 end end");
  }
  // A name that has not fired yet has no entry in the table, and the tests rely on that reading as
  // 0.
  int Fired(const char* name) { return static_cast<int>(lua().GetTable("fired").Get(name).AsNumber()); }
};

TEST_F(LuaTimersTest, DelayIsRoundedUpToTheStep) {
  Run("once = LuaTimer.Add(50, 0, Count('once'))");  // 50 ms -> 3 steps of 20 ms
  Frames(2, 0.02f);
  EXPECT_EQ(Fired("once"), 0);
  Frames(1, 0.02f);
  EXPECT_EQ(Fired("once"), 1);
  Frames(10, 0.02f);
  EXPECT_EQ(Fired("once"), 1) << "no cycle: once";
  EXPECT_EQ(lua().timers().count(), 0u);
}

TEST_F(LuaTimersTest, CyclesRunUntilRemoved) {
  Run("cyc = LuaTimer.Add(0, 40, Count('cyc'))");
  Frames(1, 0.02f);
  EXPECT_EQ(Fired("cyc"), 1) << "a zero delay fires at the next step";
  // A 40 ms cycle is two steps, so after firing at step 1 the timer fires again at steps 3 and 5,
  // three calls in all.
  Frames(4, 0.02f);
  EXPECT_EQ(Fired("cyc"), 3);
  EXPECT_TRUE(Run("return LuaTimer.Remove(cyc)").AsBool());
  EXPECT_FALSE(Run("return LuaTimer.Remove(cyc)").AsBool());
  Frames(4, 0.02f);
  EXPECT_EQ(Fired("cyc"), 3);
}

TEST_F(LuaTimersTest, ALongFrameFiresOnceAndKeepsTheRhythm) {
  Run("LuaTimer.Add(20, 20, Count('fast'))");
  Frames(1, 1.0f);
  EXPECT_EQ(Fired("fast"), 1) << "missed cycles are skipped, not replayed";
  Frames(1, 0.02f);
  EXPECT_EQ(Fired("fast"), 2);
}

TEST_F(LuaTimersTest, ATimerThatRaisesIsLoggedAndRemoved) {
  engine::LogCapture log;
  Run("LuaTimer.Add(20, 20, function() error('timer broke') end)");
  Frames(3, 0.02f);
  EXPECT_EQ(log.Count("timer broke"), 1u);
  EXPECT_EQ(lua().timers().count(), 0u);
}

TEST_F(LuaTimersTest, TimersMayAddAndRemoveTimers) {
  // Both timers fall due at the same step and the one added first fires first. It reads the global
  // victim only when it runs, by which time the last line of the chunk has set it.
  Run(R"lua(
    LuaTimer.Add(20, 0, function()
      LuaTimer.Remove(victim)
      LuaTimer.Add(20, 0, Count('added'))
    end)
    victim = LuaTimer.Add(20, 0, Count('victim'))
  )lua");
  Frames(1, 0.02f);
  EXPECT_EQ(Fired("victim"), 0) << "removed by the timer that fired before it";
  Frames(1, 0.02f);
  EXPECT_EQ(Fired("added"), 1);
  EXPECT_EQ(Run("return LuaTimer.Add(0, 0, nil)").AsNumber(), 0) << "no function, no timer";
}

TEST_F(LuaTimersTest, DisposingTheStateDropsItsTimers) {
  Run("LuaTimer.Add(20, 20, Count('x'))");
  server_->DisposeMainState();
  Frames(5, 0.02f);  // nothing runs, nothing crashes
  SUCCEED();
}

}  // namespace
