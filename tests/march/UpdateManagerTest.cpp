#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "MainCameraFixture.h"

#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "march/UpdateManager.h"

using MarchSimulator::UpdateManager;

namespace {

// Counts its calls and what the ticker showed it.
struct Counter {
  int drawer = 0;
  int force = 0;
  float viewSize = -1;
  float maxDistance = -1;
  void OnDrawer() {
    ++drawer;
    viewSize = UpdateManager::Instance()->ViewSize();
    maxDistance = UpdateManager::Instance()->MaxDistance();
  }
  void OnForce() { ++force; }
};

class UpdateManagerTest : public marchtest::MainCameraTest {
 protected:
  UpdateManager* Subscribe(Counter& c) {
    UpdateManager* m = UpdateManager::Instance();
    m->RegistUpdate({&c, &Counter::OnDrawer});
    m->RegistForceUpdate({&c, &Counter::OnForce});
    return m;
  }
};

TEST_F(UpdateManagerTest, InstanceIsOneSurvivingObjectRemadeAfterDestruction) {
  UpdateManager* a = UpdateManager::Instance();
  EXPECT_EQ(a, UpdateManager::Instance());
  EXPECT_EQ(a->gameObject()->name(), "UpdateManager");
  EXPECT_TRUE(a->gameObject()->survivesSceneLoad());
  engine::Object::Destroy(a->gameObject());
  Frames(1);
  UpdateManager* b = UpdateManager::Instance();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->IsAlive());
  EXPECT_EQ(engine::GameObject::Find("UpdateManager"), b->gameObject());
}

// 60 frames per second, a still view: the first tick is a view change, then the forced list runs every frame.
TEST_F(UpdateManagerTest, StillViewTicksOnceThenForcesEveryFrame) {
  Counter c;
  Subscribe(c);
  Frames(7);
  EXPECT_EQ(c.force, 0);
  Frames(1);  // 0.133 s
  EXPECT_EQ(c.force, 1);
  EXPECT_EQ(c.drawer, 1);
  Frames(7);
  EXPECT_EQ(c.force, 1);
  Frames(1);  // the sixteenth frame: elapsed is not reset without a change
  EXPECT_EQ(c.force, 2);
  EXPECT_EQ(c.drawer, 1);
  Frames(10);
  EXPECT_EQ(c.force, 12);
  EXPECT_EQ(c.drawer, 1);
}

TEST_F(UpdateManagerTest, ViewChangeRunsDrawersWithDerivedValuesAndRestartsTheInterval) {
  Counter c;
  UpdateManager* m = Subscribe(c);
  m->SetSize(10);
  Frames(16);
  ASSERT_EQ(c.drawer, 1);
  ASSERT_EQ(c.force, 2);  // now in the every-frame phase
  m->SetSize(12);
  Frames(1);
  EXPECT_EQ(c.force, 3);
  EXPECT_EQ(c.drawer, 2);
  EXPECT_FLOAT_EQ(c.viewSize, 6);
  EXPECT_FLOAT_EQ(c.maxDistance, 36);
  EXPECT_FLOAT_EQ(m->elapsed(), 0);
  m->SetSize(14);
  Frames(7);
  EXPECT_EQ(c.force, 3);
  Frames(1);
  EXPECT_EQ(c.force, 4);
  EXPECT_EQ(c.drawer, 3);
}

TEST_F(UpdateManagerTest, AThrowingCallbackIsLoggedAndSkipped) {
  Counter c;
  UpdateManager* m = UpdateManager::Instance();
  int throws = 0;
  // Registered first, so a throw that escaped would keep every later callback from running.
  m->RegistForceUpdate({&throws, 1, [&throws] {
                          ++throws;
                          throw std::runtime_error("broken drawer");
                        }});
  m->RegistUpdate({&throws, 2, [] { throw 3; }});
  Subscribe(c);
  m->SetSize(10);
  engine::LogCapture log;
  Frames(8);
  EXPECT_EQ(throws, 1);
  EXPECT_EQ(c.force, 1);
  EXPECT_EQ(c.drawer, 1);
  EXPECT_FLOAT_EQ(m->elapsed(), 0) << "the view change was taken";
  EXPECT_TRUE(log.Contains("broken drawer"));
  Frames(8);
  EXPECT_EQ(throws, 2);
  EXPECT_EQ(c.force, 2);
  EXPECT_EQ(c.drawer, 1) << "the view did not change again";
}

TEST_F(UpdateManagerTest, CentreComesFromTheSquare) {
  Counter c;
  UpdateManager* m = Subscribe(c);
  m->SetMinX(4);
  m->SetMinZ(6);
  m->SetSize(10);
  Frames(8);
  EXPECT_FLOAT_EQ(m->ScreenX(), 9);
  EXPECT_FLOAT_EQ(m->ScreenZ(), 11);
  EXPECT_FLOAT_EQ(m->ViewSize(), 5);
  EXPECT_FLOAT_EQ(m->MaxDistance(), 25);
}

TEST_F(UpdateManagerTest, IdlesWithoutSubscribersOrMainCamera) {
  UpdateManager* m = UpdateManager::Instance();
  Frames(20);
  EXPECT_FLOAT_EQ(m->elapsed(), 0);
  Counter c;
  Subscribe(c);
  Frames(7);
  EXPECT_EQ(c.force, 0);
  Frames(1);
  EXPECT_EQ(c.force, 1);

  // No main camera: no time accumulates and nothing runs.
  engine::Object::Destroy(engine::Camera::main()->gameObject());
  Frames(1);
  const float kept = m->elapsed();
  Frames(30);
  EXPECT_EQ(c.force, 1);
  EXPECT_FLOAT_EQ(m->elapsed(), kept);
}

TEST_F(UpdateManagerTest, RegistrationIsByTargetAndMethod) {
  Counter a, b;
  UpdateManager* m = UpdateManager::Instance();
  m->RegistUpdate({&a, &Counter::OnDrawer});
  m->RegistUpdate({&a, &Counter::OnDrawer});
  m->RegistUpdate({&b, &Counter::OnDrawer});
  m->RegistUpdate({&a, &Counter::OnForce});  // another method of the same target
  EXPECT_EQ(m->OnDrawerUpdate.size(), 3u);
  m->UnRegistUpdate({&a, &Counter::OnDrawer});
  m->UnRegistUpdate({&a, &Counter::OnDrawer});  // not there any more: nothing
  m->UnRegistForceUpdate({&b, &Counter::OnDrawer});
  EXPECT_EQ(m->OnDrawerUpdate.size(), 2u);
  Frames(8);
  EXPECT_EQ(a.drawer, 0);
  EXPECT_EQ(a.force, 1);
  EXPECT_EQ(b.drawer, 1);
}

// A destroyed component's callback is skipped even before it unregisters at the end of the frame.
TEST_F(UpdateManagerTest, CallbackOfADestroyedComponentIsSkipped) {
  struct Ticked : engine::Behaviour {
    int calls = 0;
    void Tick() { ++calls; }
  };
  Ticked* first = engine::GameObject::Create("a")->AddComponent<Ticked>();
  Ticked* second = engine::GameObject::Create("b")->AddComponent<Ticked>();
  UpdateManager* m = UpdateManager::Instance();
  int destroyedCalls = -1;
  m->RegistForceUpdate({nullptr, 1, [&] { engine::Object::Destroy(second); }});
  m->RegistForceUpdate({second, &Ticked::Tick});
  m->RegistForceUpdate({first, &Ticked::Tick});
  // Read while the destroyed component is still in memory (it goes at the end of the frame).
  m->RegistForceUpdate({nullptr, 2, [&] { destroyedCalls = second->calls; }});
  Frames(8);
  EXPECT_EQ(destroyedCalls, 0);
  EXPECT_EQ(first->calls, 1);
  m->UnRegistForceUpdate({nullptr, 1, nullptr});
  m->UnRegistForceUpdate({nullptr, 2, nullptr});
  Frames(8);  // the freed component's entry is skipped by its handle
  EXPECT_EQ(first->calls, 2);
}

// Callbacks that change the list while it runs: one removed before its turn does not run (its owner may
// be gone), one added waits for the next tick, one that removes itself finishes safely, and churn past
// the compaction threshold moves nothing that is running.
TEST_F(UpdateManagerTest, CallbacksChangingTheListDuringATick) {
  UpdateManager* m = UpdateManager::Instance();
  std::vector<int> calls(4, 0);
  std::vector<int> churn(300);
  int tags[4] = {};
  auto counting = [&](int i) { return UpdateManager::UpdateDelegate(&tags[i], 0, [&calls, i] { ++calls[i]; }); };
  m->RegistForceUpdate({&tags[0], 0, [&, big = std::vector<int>(64, 7)] {
                          m->UnRegistForceUpdate({&tags[0], 0, nullptr});  // itself, while running
                          m->UnRegistForceUpdate(counting(2));             // a later one
                          m->RegistForceUpdate(counting(3));
                          for (int& c : churn) m->RegistForceUpdate({&c, 0, [] {}});
                          for (int& c : churn) m->UnRegistForceUpdate({&c, 0, nullptr});
                          calls[0] += big[63];  // its own captures are still there
                        }});
  m->RegistForceUpdate(counting(1));
  m->RegistForceUpdate(counting(2));
  Frames(8);
  EXPECT_EQ(calls, (std::vector<int>{7, 1, 0, 0}));
  EXPECT_EQ(m->OnForceUpdate.size(), 2u);
  Frames(8);
  EXPECT_EQ(calls, (std::vector<int>{7, 2, 0, 1}));

  // Equal delegates added straight to the event: removal takes the last one, and only that one.
  UpdateManager::UpdateEvent event;
  int order = 0, first = 0, second = 0;
  event.Add({&order, 5, [&] { first = ++order; }});
  event.Add({&order, 5, [&] { second = ++order; }});
  event.Remove({&order, 5, nullptr});
  event.Invoke();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(event.size(), 1u);
}

TEST_F(UpdateManagerTest, SubscriptionFromSeveralThreads) {
  UpdateManager* m = UpdateManager::Instance();
  std::vector<int> targets(400);
  std::vector<std::thread> threads;
  std::atomic<int> calls{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) m->RegistForceUpdate({&targets[t * 100 + i], 0, [&] { calls.fetch_add(1); }});
      for (int i = 0; i < 50; ++i) m->UnRegistForceUpdate({&targets[t * 100 + i], 0, nullptr});
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(m->OnForceUpdate.size(), 200u);
  Frames(8);
  EXPECT_EQ(calls.load(), 200);
}

}  // namespace
