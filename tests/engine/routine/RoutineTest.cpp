/*
 * Drives coroutines through StartCoroutine on a Host and advances them with Frames, checking when
 * each one resumes and what ends it. A routine runs to its first co_await inside StartCoroutine;
 * later steps run during frames, as its wait allows. Routines report through references to the
 * test's own variables, which must outlive them. The stopping tests look at tick counts, the
 * handle's done() or the number of routines left in the scheduler.
 */
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/LogCapture.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/core/Ref.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class Host : public Behaviour {};

class RoutineTest : public vtest::EngineTest {
 protected:
  Host* MakeHost() { return GameObject::Create("host")->AddComponent<Host>(); }
  std::vector<std::string> steps;
};

Routine Steps(std::vector<std::string>& out) {
  out.push_back("first");
  co_await NextFrame{};
  out.push_back("second");
  co_await NextFrame{};
  out.push_back("third");
}

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
  Host* h = MakeHost();
  RoutineHandle r = h->StartCoroutine(Steps(steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"first"}));
  EXPECT_FALSE(r.done());
  Frames(1);
  EXPECT_EQ(steps.size(), 2u);
  Frames(1);
  EXPECT_EQ(steps.size(), 3u);
  EXPECT_TRUE(r.done());
}

Routine WaitThenMark(float seconds, bool& mark) {
  co_await WaitForSeconds{seconds};
  mark = true;
}

TEST_F(RoutineTest, WaitForSecondsUsesScaledTimeRealtimeUsesUnscaled) {
  Host* h = MakeHost();
  bool scaled = false;
  bool real = false;
  h->StartCoroutine(WaitThenMark(1.0f, scaled));
  // The flag is passed as a parameter and not captured: a coroutine keeps its parameters in its
  // frame, while captures live in the lambda object, which is gone after this statement.
  h->StartCoroutine([](bool& m) -> Routine {
    co_await WaitForSecondsRealtime{1.0f};
    m = true;
  }(real));
  Time::SetTimeScale(0.5f);
  Frames(6, 0.25f);  // 1.5 s real, 0.75 s scaled
  EXPECT_TRUE(real);
  EXPECT_FALSE(scaled);
  Frames(1, 0.5f);  // scaled time reaches 1.0
  EXPECT_TRUE(scaled);
}

TEST_F(RoutineTest, WaitUntilPredicateAndFinishedFlag) {
  Host* h = MakeHost();
  int counter = 0;
  bool reached = false;
  h->StartCoroutine([](int& c, bool& r) -> Routine {
    // The predicate refers to the caller's counter, so each check sees its current value.
    co_await WaitUntil{[&c] { return c >= 3; }};
    r = true;
  }(counter, reached));
  // A plain struct with an atomic finished flag can be awaited. The routine holds a reference, so
  // the job must stay alive until it resumes.
  struct Job {
    std::atomic<bool> finished{false};
  } job;
  bool jobSeen = false;
  h->StartCoroutine([](Job& j, bool& seen) -> Routine {
    co_await j;
    seen = true;
  }(job, jobSeen));
  // The counter goes up after each frame, so the three frames see 0, 1 and 2. The value 3 is first
  // seen in the frame after the loop.
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    ++counter;
  }
  EXPECT_FALSE(reached);
  Frames(1);
  EXPECT_TRUE(reached);
  EXPECT_FALSE(jobSeen);
  job.finished.store(true, std::memory_order_release);
  Frames(1);
  EXPECT_TRUE(jobSeen);
}

Routine Inner(std::vector<std::string>& out) {
  out.push_back("inner-begin");
  co_await NextFrame{};
  out.push_back("inner-end");
}

Routine Outer(std::vector<std::string>& out) {
  out.push_back("outer-begin");
  co_await Inner(out);
  out.push_back("outer-after");
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndParentResumesWhenItEnds) {
  Host* h = MakeHost();
  h->StartCoroutine(Outer(steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"outer-begin", "inner-begin"}));
  Frames(1);
  // The inner routine's end and the parent's next step fall in the same frame, so nesting costs no
  // extra frame.
  EXPECT_EQ(steps, (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-after"}));
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrameAfterLateUpdate) {
  struct Late : Behaviour {
    std::vector<std::string>* out = nullptr;
    void LateUpdate() override { out->push_back("late"); }
  };
  GameObject* go = GameObject::Create("g");
  auto* late = go->AddComponent<Late>();
  late->out = &steps;
  // Lets Late get going first; the list is then cleared so that its line from this frame does not
  // count.
  Frames(1);
  steps.clear();
  struct Starter : Behaviour {
    std::vector<std::string>* out = nullptr;
    bool once = false;
    void Update() override {
      if (once) return;
      once = true;
      StartCoroutine([](std::vector<std::string>& o) -> Routine {
        co_await EndOfFrame{};
        o.push_back("end-of-frame");
      }(*out));
    }
  };
  auto* s = go->AddComponent<Starter>();
  s->out = &steps;
  Frames(2);  // Start runs in the first frame, so Update starts the routine there
  EXPECT_EQ(steps, (std::vector<std::string>{"late", "end-of-frame", "late"}));
}

// Does not end by itself, so ticks is 1 from the start plus 1 for each frame in which it was
// resumed, and a count that stands still shows it was stopped.
Routine Forever(int& ticks) {
  while (true) {
    ++ticks;
    co_await NextFrame{};
  }
}

TEST_F(RoutineTest, RoutineEndsWithHostDestroyOrDeactivateNotDisable) {
  Host* h = MakeHost();
  int ticks = 0;
  h->StartCoroutine(Forever(ticks));
  h->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(ticks, 3);  // disabling does not stop it
  h->gameObject()->SetActive(false);
  Frames(2);
  EXPECT_EQ(ticks, 3);
  h->gameObject()->SetActive(true);
  int ticks2 = 0;
  h->StartCoroutine(Forever(ticks2));
  // Destroys only the component; its object stays active. The tick expected below is the one made
  // inside StartCoroutine.
  Object::Destroy(h);
  Frames(2);
  EXPECT_EQ(ticks2, 1);
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
}

TEST_F(RoutineTest, StartingOnInactiveObjectFailsWithLogLine) {
  Host* h = MakeHost();
  h->gameObject()->SetActive(false);
  LogCapture log;
  int ticks = 0;
  // Calling Forever only creates the routine. Its body waits for StartCoroutine to run it, which
  // is why ticks stays 0 when the start is refused. The handle that comes back is already done.
  RoutineHandle r = h->StartCoroutine(Forever(ticks));
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(r.done());
  EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnHostStopsCleanly) {
  Host* h = MakeHost();
  int after = 0;
  h->StartCoroutine([](Host* self, int& a) -> Routine {
    co_await NextFrame{};
    // The routine is still running when it destroys its host. It goes on to the next co_await and
    // is not resumed after that, so the increment is never reached.
    Object::Destroy(self->gameObject());
    co_await NextFrame{};
    ++a;
  }(h, after));
  Frames(3);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
}

TEST_F(RoutineTest, ExceptionEndsRoutineWithLogAndStopCancels) {
  Host* h = MakeHost();
  LogCapture log;
  RoutineHandle bad = h->StartCoroutine([]() -> Routine {
    co_await NextFrame{};
    // Thrown after a wait, so it arises during a frame and not inside StartCoroutine. Frames still
    // returns normally, and the message appears in the log once.
    throw std::runtime_error("boom");
  }());
  Frames(1);
  EXPECT_TRUE(bad.done());
  EXPECT_EQ(log.Count("boom"), 1u);
  int ticks = 0;
  RoutineHandle r = h->StartCoroutine(Forever(ticks));
  h->StopCoroutine(r);
  Frames(2);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(r.done());
}

TEST_F(RoutineTest, AwaitAnotherRunningRoutine) {
  Host* h = MakeHost();
  RoutineHandle first = h->StartCoroutine(Steps(steps));
  bool after = false;
  h->StartCoroutine([](RoutineHandle f, bool& a) -> Routine {
    co_await f;
    a = true;
  }(first, after));
  // The first routine ends in the second frame. Whether the waiting one resumes in that same frame
  // is left open; one more frame must be enough.
  Frames(2);
  EXPECT_TRUE(first.done());
  Frames(1);
  EXPECT_TRUE(after);
}

}  // namespace
