/*
 * Pins down which events a component receives, when and in what order. Recorder appends a tagged
 * line such as r:Awake to one shared list, and tests change an object, run frames and compare the
 * whole list, so an extra event fails just as a missing one does. Awake, OnEnable and OnDisable
 * follow a change of state at once, while Start, the every-frame events and the work of Destroy
 * wait for a frame. The last tests cover exceptions from components and frame hooks, and the set
 * of every-frame events a class is listed for.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/log/LogCapture.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// All recorders write to one list, so the order between components shows as well as the order
// within one.
std::vector<std::string> gEvents;

class Recorder : public Behaviour {
 public:
  // The tag tells recorders apart when a test uses several.
  explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }

 private:
  void Note(const char* e) { gEvents.push_back(tag_ + ":" + e); }
  std::string tag_;
};

// It overrides nothing, so it stands for a component with no events of its own.
class Quiet : public Behaviour {};

class EventsTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gEvents.clear();
  }
  using Events = std::vector<std::string>;
};

TEST_F(EventsTest, AddToActiveObjectFiresAwakeAndEnableAtOnceStartNextFrame) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>();
  // Both events have run by the time AddComponent returns; no frame has passed yet.
  EXPECT_EQ(gEvents, (Events{"r:Awake", "r:OnEnable"}));
  gEvents.clear();
  Frames(1);
  // Start comes in the same frame as the first Update and ahead of it.
  EXPECT_EQ(gEvents, (Events{"r:Start", "r:Update", "r:LateUpdate"}));
  gEvents.clear();
  Frames(1);
  EXPECT_EQ(gEvents, (Events{"r:Update", "r:LateUpdate"}));
}

TEST_F(EventsTest, InactiveObjectDefersAwakeUntilFirstActivation) {
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Recorder>();
  EXPECT_TRUE(gEvents.empty());
  Frames(1);
  EXPECT_TRUE(gEvents.empty());
  go->SetActive(true);
  EXPECT_EQ(gEvents, (Events{"r:Awake", "r:OnEnable"}));
  gEvents.clear();
  go->SetActive(false);
  go->SetActive(true);
  // Awake does not come a second time: later activations bring only the disable and enable pair.
  EXPECT_EQ(gEvents, (Events{"r:OnDisable", "r:OnEnable"}));
}

TEST_F(EventsTest, DisabledComponentAwakesButGetsNoEnableStartOrUpdate) {
  GameObject* go = GameObject::Create("a");
  // The object is made inactive first, because adding to an active one would fire OnEnable before
  // the component could be disabled.
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>();
  r->SetEnabled(false);
  go->SetActive(true);
  Frames(2);
  // Awake depends on the object being active, not on the component being enabled. Two frames pass
  // without a Start, which stays due until the component is enabled.
  EXPECT_EQ(gEvents, (Events{"r:Awake"}));
  gEvents.clear();
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(gEvents, (Events{"r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(EventsTest, StartFiresOnceEvenAcrossDisableAndEnable) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  Frames(1);
  // Start has already run in the frame above, so turning the component off and on must not make it
  // due again.
  r->SetEnabled(false);
  r->SetEnabled(true);
  gEvents.clear();
  Frames(1);
  EXPECT_EQ(gEvents, (Events{"r:Update", "r:LateUpdate"}));
}

TEST_F(EventsTest, ComponentMadeDuringUpdateStartsNextFrame) {
  struct Spawner : Behaviour {
    GameObject* target = nullptr;
    bool done = false;
    void Update() override {
      // The flag keeps the second frame from adding another recorder, whose events would mix with
      // those of the first.
      if (!done) {
        done = true;
        target->AddComponent<Recorder>("new");
      }
    }
  };
  GameObject* go = GameObject::Create("a");
  auto* s = go->AddComponent<Spawner>();
  s->target = GameObject::Create("b");
  Frames(1);
  // Before its Start the new component gets no every-frame event.
  EXPECT_EQ(gEvents, (Events{"new:Awake", "new:OnEnable"}));
  gEvents.clear();
  Frames(1);
  EXPECT_EQ(gEvents, (Events{"new:Start", "new:Update", "new:LateUpdate"}));
}

TEST_F(EventsTest, DestroyIsDeferredToEndOfFrameDisableThenDestroy) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>();
  Frames(1);
  gEvents.clear();
  Ref<GameObject> ref(go);
  Object::Destroy(go);
  // The object itself is still there until the frame ends, but the reference already hides it.
  EXPECT_FALSE(ref);  // reads as none from the call on
  EXPECT_TRUE(gEvents.empty());
  Frames(1);
  // No every-frame event after the call; the destroy events at the end of the frame.
  EXPECT_EQ(gEvents, (Events{"r:OnDisable", "r:OnDestroy"}));
  EXPECT_EQ(Engine::Instance().objectCount(), 0u);
}

TEST_F(EventsTest, DestroyEventOnlyForAwokenComponents) {
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Recorder>();
  Object::Destroy(go);
  Frames(1);
  // OnDestroy is the counterpart of Awake: a component that never awoke gets neither that nor
  // OnDisable.
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(EventsTest, DestroyingParentDestroysChildrenAndTheirComponents) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Recorder>("child");
  Ref<GameObject> childRef(child);
  Ref<Recorder> compRef(child->GetComponent<Recorder>());
  Object::Destroy(parent);
  // The call marks the whole subtree at once, so references to the child and its component read as
  // none before a frame has run.
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  Frames(1);
  // The list was not cleared after setup, so it shows the child's whole life, and each event
  // occurs once.
  EXPECT_EQ(gEvents, (Events{"child:Awake", "child:OnEnable", "child:OnDisable", "child:OnDestroy"}));
  EXPECT_EQ(Engine::Instance().objectCount(), 0u);
}

TEST_F(EventsTest, DestroyingOneComponentKeepsTheObject) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  go->AddComponent<Quiet>();
  Object::Destroy(r);
  // Lookup skips the component from the call on, although it is removed only in the next frame.
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  Frames(1);
  EXPECT_EQ(go->componentCount(), 2u);  // transform and Quiet
  EXPECT_NE(go->GetComponent<Quiet>(), nullptr);
}

TEST_F(EventsTest, DestroyImmediateOfParentWithPendingChildIsSafe) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  auto* r = child->AddComponent<Recorder>();
  Object::Destroy(r);
  Object::Destroy(child);
  // The component and the child are both still waiting for their deferred destruction when the
  // parent goes at once and takes them along.
  Object::DestroyImmediate(parent);
  Frames(1);  // nothing queued may touch the freed objects
  EXPECT_EQ(Engine::Instance().objectCount(), 0u);
}

TEST_F(EventsTest, PauseAndFocusReachActiveComponentsOnly) {
  GameObject* a = GameObject::Create("a");
  a->AddComponent<Recorder>("a");
  GameObject* b = GameObject::Create("b");
  b->AddComponent<Recorder>("b");
  b->SetActive(false);
  // Clearing comes after b is deactivated, so that the setup events, b's OnDisable among them, do
  // not count.
  gEvents.clear();
  Engine::Instance().SetApplicationPause(true);
  Engine::Instance().SetApplicationFocus(false);
  EXPECT_EQ(gEvents, (Events{"a:Pause", "a:Blur"}));
}

TEST_F(EventsTest, DeactivatingParentDisablesChildrenComponents) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Recorder>();
  gEvents.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // activeSelf is the child's own flag and stays on; activeInHierarchy also takes the parents into
  // account.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(gEvents, (Events{"r:OnDisable"}));
  gEvents.clear();
  Frames(1);
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(EventsTest, ReparentingUnderInactiveParentDisables) {
  GameObject* inactive = GameObject::Create("p");
  inactive->SetActive(false);
  GameObject* go = GameObject::Create("c");
  go->AddComponent<Recorder>();
  gEvents.clear();
  // The object's own flag does not change; moving it under an inactive parent is enough to disable
  // its components, and at once.
  go->transform()->SetParent(inactive->transform());
  EXPECT_EQ(gEvents, (Events{"r:OnDisable"}));
}

// A component whose events throw: each failure is logged, the other components still run in that frame,
// and every later frame runs as usual.
TEST_F(EventsTest, AnExceptionFromAComponentIsLoggedAndTheFrameLoopGoesOn) {
  // The events overridden here throw before anything is noted, so they leave no line with the tag
  // t in the lists below.
  struct Thrower : Recorder {
    Thrower() : Recorder("t") {}
    void Awake() override { throw std::runtime_error("awake"); }
    void Start() override { throw std::runtime_error("start"); }
    void Update() override { throw std::runtime_error("update"); }
    // The thrown value is an int, not a std::exception, so the loop has to catch everything. There
    // is no text to read from it, hence the message about an unknown exception.
    void LateUpdate() override { throw 7; }
    void OnDisable() override { throw std::runtime_error("disable"); }
    void OnDestroy() override { throw std::runtime_error("destroy"); }
  };
  LogCapture log;
  GameObject* go = GameObject::Create("bad");
  go->AddComponent<Recorder>("before");
  Ref<Thrower> bad(go->AddComponent<Thrower>());
  go->AddComponent<Recorder>("after");
  // The component stays on its object even though its Awake failed.
  ASSERT_TRUE(bad);
  EXPECT_TRUE(log.Contains("Awake of 'bad' failed: awake"));
  gEvents.clear();
  Frames(1);
  // Events go phase by phase over all components, not component by component: both Starts, then
  // both Updates, then both LateUpdates. The one in the middle fails in each phase without holding
  // back the one after it.
  EXPECT_EQ(gEvents, (Events{"before:Start", "after:Start", "before:Update", "after:Update", "before:LateUpdate",
                             "after:LateUpdate"}));
  EXPECT_TRUE(log.Contains("Update of 'bad' failed: update"));
  EXPECT_TRUE(log.Contains("LateUpdate of 'bad' failed: unknown exception"));
  // The mark for being inside a frame must be cleared even when events have thrown in that frame.
  EXPECT_FALSE(Engine::Instance().inFrame());
  gEvents.clear();
  Frames(1);
  EXPECT_EQ(gEvents, (Events{"before:Update", "after:Update", "before:LateUpdate", "after:LateUpdate"}));
  Object::Destroy(go);
  gEvents.clear();
  Frames(1);
  // Destruction finishes one component before the next, so each OnDisable is followed by its own
  // OnDestroy. Failures in both of the middle one's events do not keep the last one from its turn.
  EXPECT_EQ(gEvents, (Events{"before:OnDisable", "before:OnDestroy", "after:OnDisable", "after:OnDestroy"}));
  EXPECT_EQ(Engine::Instance().objectCount(), 0u);
  // A further frame shows that the failed destroy events left nothing behind to be handled again.
  Frames(1);
  EXPECT_EQ(Engine::Instance().objectCount(), 0u);
}

// A frame hook that throws does not stop the frame either.
TEST_F(EventsTest, AThrowingFrameHookIsLoggedAndLaterFramesRun) {
  int runs = 0;
  // One hook throws at the start of the frame and the other counts at its end, so a count of 2
  // after two frames shows that both ran to the end. The failing hook stays registered and is
  // logged each time.
  const Engine::HookId bad = Engine::Instance().AddHook(FramePhase::Begin, [] { throw std::runtime_error("hook"); });
  const Engine::HookId good = Engine::Instance().AddHook(FramePhase::End, [&runs] { ++runs; });
  LogCapture log;
  Frames(2);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(log.Count("Frame hook failed: hook"), 2u);
  Engine::Instance().RemoveHook(bad);
  // This hook holds a reference to the local runs, so it has to go before the test returns.
  Engine::Instance().RemoveHook(good);
}

TEST_F(EventsTest, OnlyOverriddenEveryFrameEventsAreListed) {
  EXPECT_EQ(BehaviourEventsOf<Quiet>(), 0);
  // Recorder also overrides Awake, Start and others, but only the every-frame events are part of
  // the mask.
  EXPECT_EQ(BehaviourEventsOf<Recorder>(), Behaviour::kUpdate | Behaviour::kLateUpdate);
  struct Hidden : Behaviour {
   private:
    // A private override must still be found: a virtual call through the base class reaches it
    // whatever its access.
    void Update() override {}
  };
  // The | 0 turns the constant into a plain integer value for the comparison.
  EXPECT_EQ(BehaviourEventsOf<Hidden>(), Behaviour::kUpdate | 0);
}

}  // namespace
