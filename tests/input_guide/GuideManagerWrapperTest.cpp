/*
 * Drives guides through the shared facade and checks what the caller's callback hears: 1 for a
 * finished guide, 2 for a target search that timed out, and nothing for a guide that was replaced,
 * dropped or torn down. A test hands over steps as JSON text, moves the guide on with simulated
 * clicks or elapsed time, and then reads the manager's handler lists to see what is still
 * attached. Facade and manager outlive a single guide, so a handler left behind by one guide would
 * also hear the end of the next. That is why the lists are checked as closely as the results.
 */
#include "input_guide/GuideManagerWrapper.h"

#include <gtest/gtest.h>

#include <vector>

#include "GuideFixture.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/UICamera.h"
#include "support/ClientLog.h"

namespace {

using engine::GameObject;

class GuideManagerWrapperTest : public guidetest::GuideTest {
 protected:
  // Appends instead of overwriting, so that a callback fired twice shows as an extra element. The
  // lambda holds the fixture's `this` and must not be called after the test object is gone.
  Vantor::Callback<int> Record() {
    return [this](int result) { results.push_back(result); };
  }
  std::vector<int> results;
};

TEST_F(GuideManagerWrapperTest, AFinishedGuideCallsBackOnceWithOneAndDetachesTheHandlers) {
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  auto facade = GuideManagerWrapper::Instance();
  EXPECT_EQ(GuideManagerWrapper::Instance(), facade);
  ASSERT_TRUE(facade->ActiveGuide("tutorial", Array({Click("UIRoot/Ok")}), Record(), -1));
  // One handler per event: a second one on OnGuideFinish would make the callback fire twice for
  // the same guide.
  EXPECT_EQ(manager().OnGuideFinish.size(), 1u);
  EXPECT_EQ(manager().onNextStep.size(), 1u);
  engine::UICamera::Click(ok);
  // No frame runs between the click and this check, so the finish has to reach the callback within
  // the click itself.
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
  EXPECT_TRUE(manager().FindTargetTimeOutCallback.empty());
}

// The next guide started from the callback keeps its own handlers.
TEST_F(GuideManagerWrapperTest, AGuideStartedFromTheFinishCallbackIsHeardToo) {
  GameObject* first = AddTarget("First", 0, 0, 100, 100);
  GameObject* second = AddTarget("Second", 200, 0, 100, 100);
  auto facade = GuideManagerWrapper::Instance();
  // Runs inside Click(first), while the finish of guide "one" is still being handled, so the
  // facade has to cope with being re-entered here.
  auto next = [&](int result) {
    results.push_back(result);
    // The 10 tells the two guides apart: a finish of "two" arrives as 10 + 1 = 11. `heard` is
    // called after `next` has returned, so it may use the fixture's members but no local of `next`
    // by reference.
    auto heard = [&](int r) { results.push_back(10 + r); };
    EXPECT_TRUE(facade->ActiveGuide("two", Array({Click("UIRoot/Second")}), heard, -1));
  };
  ASSERT_TRUE(facade->ActiveGuide("one", Array({Click("UIRoot/First")}), next, -1));
  engine::UICamera::Click(first);
  EXPECT_EQ(results, std::vector<int>{1});
  // Exactly one handler each: 2 would mean that those of "one" were kept, 0 that the clean-up
  // after "one" also removed those of "two".
  EXPECT_EQ(manager().OnGuideFinish.size(), 1u);
  EXPECT_EQ(manager().onNextStep.size(), 1u);
  engine::UICamera::Click(second);
  EXPECT_EQ(results, (std::vector<int>{1, 11}));
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
}

TEST_F(GuideManagerWrapperTest, ATimeOutCallsBackWithTwoAndNoFinishFollows) {
  auto facade = GuideManagerWrapper::Instance();
  // No object of this name is created, so the step goes on searching until the limit of 5 is
  // reached.
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Missing")}), Record(), 5));
  EXPECT_FLOAT_EQ(manager().TimeOutLimit, 5.0f);
  // 4.9 stays just below the limit of 5; the next 0.3 brings the total to 5.2 and past it.
  Seconds(4.9f);
  EXPECT_TRUE(results.empty());
  Seconds(0.3f);
  EXPECT_EQ(results, std::vector<int>{2});
  EXPECT_FALSE(manager().InGuide());
  // Time for a late finish (1) or a repeated time-out (2) to show up, if the reset after the
  // time-out were to cause one.
  Seconds(1.0f);
  EXPECT_EQ(results, std::vector<int>{2});

  // A negative limit keeps the last one; 0 times out at the first retry.
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Missing")}), Record(), -1));
  EXPECT_FLOAT_EQ(manager().TimeOutLimit, 5.0f);
  manager().Reset();
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Missing")}), Record(), 0));
  Seconds(0.15f);
  // The first 2 is from the guide with limit 5, the second from the one with limit 0. The Reset
  // between them added nothing, so resetting the manager does not count as an end the callback
  // hears.
  EXPECT_EQ(results, (std::vector<int>{2, 2}));
}

// A guide without steps has finished once it started: its own callback hears 1 at once, and nothing of it
// stays attached to hear how the next guide ends.
TEST_F(GuideManagerWrapperTest, AnEmptyGuideCallsBackAtOnceAndLeavesNothingAttached) {
  auto facade = GuideManagerWrapper::Instance();
  // Kept apart from `results`, so that a late call from the empty guide cannot be mistaken for one
  // from the guide after it.
  std::vector<int> first;
  ASSERT_TRUE(facade->ActiveGuide("t", "[]", [&](int r) { first.push_back(r); }, -1));
  EXPECT_EQ(first, std::vector<int>{1});
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Ok")}), Record(), -1));
  engine::UICamera::Click(ok);
  // Still a single 1: had the empty guide's handler stayed attached, the finish of the second
  // guide would have added another.
  EXPECT_EQ(first, std::vector<int>{1});
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
}

// A guide started while another runs ends that one for good, whatever its first step was doing: the old
// step neither blocks the new target, nor shows its pointer, nor finishes the new guide when its own target
// is tapped, nor times out; only the new guide's callback hears how it ends.
TEST_F(GuideManagerWrapperTest, ANewGuideEndsTheRunningOneCompletely) {
  // One way of interrupting the old guide. The rows differ in what its first step has under way at
  // the switch: a bound target, a running search, a drag, or a wait for the target of the step
  // after it.
  struct Case {
    const char* what;
    std::string json;
    const char* oldTarget;  // tapped after the switch, or null
    const char* lateTarget;  // made after the switch, or null
  };
  const std::vector<Case> cases = {
      {"click step on its target", Array({Click("UIRoot/Old")}), "Old", nullptr},
      {"click step still searching", Array({Click("UIRoot/Late")}), nullptr, "Late"},
      {"drag step", Array({R"({"type":1,"from":"UIRoot/From","to":"UIRoot/Old"})"}), "Old", nullptr},
      {"scenario step awaiting a click target", Array({R"({"type":2})", Click("UIRoot/Late")}), nullptr, "Late"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddTarget("Old", -300, 0, 100, 100);
    AddTarget("From", -300, 200, 100, 100);
    GameObject* fresh = AddTarget("New", 200, 0, 100, 100);
    std::vector<int> oldResults;
    auto facade = GuideManagerWrapper::Instance();
    // The limit of 1 makes the old time-out fall due within the waits below, which add up to 0.05
    // + 0.5 + 1.5 = 2.05.
    ASSERT_TRUE(facade->ActiveGuide("old", c.json, [&](int r) { oldResults.push_back(r); }, 1));
    // Lets the old guide's first step get under way before it is interrupted.
    Seconds(0.05f);
    ASSERT_TRUE(facade->ActiveGuide("new", Array({Click("UIRoot/New")}), Record(), -1));
    // Remembers the new guide's pointer object, so that a replacement shown later by the old step
    // can be told from it by identity.
    engine::Ref<GameObject> pointer = manager().guideUIObject.get();
    ASSERT_TRUE(pointer);
    // Created after the switch: an old search that was still running would find it during the next
    // half second.
    if (c.lateTarget != nullptr) AddTarget(c.lateTarget, 0, 200, 100, 100);
    Seconds(0.5f);
    EXPECT_TRUE(ColliderOn(fresh)) << "the old search blocked the new target";
    EXPECT_EQ(manager().guideUIObject.get(), pointer.get()) << "the old step showed its pointer";
    EXPECT_EQ(manager().root()->transform()->childCount(), 1) << "one pointer under the guide root";
    if (c.oldTarget != nullptr) {
      engine::UICamera::Click(GameObject::Find(std::string("UIRoot/") + c.oldTarget));
      EXPECT_TRUE(manager().InGuide()) << "tapping the old target finished the new guide";
    }
    Seconds(1.5f);  // past the old guide's time-out
    EXPECT_TRUE(manager().InGuide()) << "the old time-out reset the engine";
    EXPECT_TRUE(oldResults.empty());
    EXPECT_TRUE(results.empty());
    engine::UICamera::Click(fresh);
    EXPECT_FALSE(manager().InGuide());
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_TRUE(oldResults.empty());
    EXPECT_TRUE(manager().OnGuideFinish.empty());
    EXPECT_TRUE(manager().FindTargetTimeOutCallback.empty());
    results.clear();
    manager().ResetForTests();
    // The rows use the same names and targets are looked up by path, so a leftover object could be
    // found in place of the next row's. The two frames after the loop let the destruction take
    // effect.
    for (const char* name : {"Old", "From", "New", "Late"})
      if (GameObject* o = GameObject::Find(std::string("UIRoot/") + name)) engine::Object::Destroy(o);
    Frames(2);
  }
}

TEST_F(GuideManagerWrapperTest, LostConnectionDropsTheGuideWithoutACallback) {
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  auto facade = GuideManagerWrapper::Instance();
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Ok")}), Record(), 1));
  facade->LostConnection();
  EXPECT_FALSE(manager().InGuide());
  // The step had taken hold of the target and of the map's recogniser; dropping the guide has to
  // leave both usable again.
  EXPECT_TRUE(ColliderOn(ok));
  EXPECT_TRUE(input->enabled());
  // Goes past the limit of 1, and the click that follows hits the former target, so neither a
  // time-out nor a finish may reach the callback any more.
  Seconds(2.0f);
  engine::UICamera::Click(ok);
  EXPECT_TRUE(results.empty());
}

TEST_F(GuideManagerWrapperTest, UnreadableTextAttachesNoFinishOrTimeOutHandler) {
  auto facade = GuideManagerWrapper::Instance();
  EXPECT_FALSE(facade->ActiveGuide("t", "{oops", Record(), 3));
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().FindTargetTimeOutCallback.empty());
  // The 3 passed along with the unreadable text is not taken over: the limit changes only once the
  // steps have been read.
  EXPECT_FLOAT_EQ(manager().TimeOutLimit, 20.0f);
}

TEST_F(GuideManagerWrapperTest, DestroyAllDetachesTheFacadeOnceAndTheNextInstanceIsNew) {
  engine::LogCapture log;
  GuideManagerWrapper::DestroyAll();  // no facade: nothing
  EXPECT_FALSE(log.Contains("clean GuideManagerWrapper"));
  auto facade = GuideManagerWrapper::Instance();
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Missing")}), Record(), 1));
  GuideManagerWrapper::DestroyAll();
  GuideManagerWrapper::DestroyAll();
  // Three calls but one message, because the calls without a facade do nothing. The count is
  // checked only where the client log is switched on, as the message is not expected otherwise.
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("clean GuideManagerWrapper"), 1u);
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
  EXPECT_TRUE(manager().FindTargetTimeOutCallback.empty());
  EXPECT_NE(GuideManagerWrapper::Instance(), facade);
  Seconds(1.2f);  // the guide still times out, but nobody of the old state hears it
  EXPECT_TRUE(results.empty());
}

}  // namespace
