/*
 * Checks the guide engine that leads a player through a list of steps read from JSON. A click or
 * drag step looks for its target by path, switches the other colliders and the gesture input off,
 * shows a pointer, and puts a listener on the object whose click ends the step. The engine then
 * calls onNextStep and goes on, or calls OnGuideFinish and gives colliders and input back.
 * Searches, time limits and the final restore run over frames, so the tests move time with Frames
 * and Seconds. Callbacks are added before the event they should see, as a reset empties them.
 */
#include "input_guide/GuideManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "GuideFixture.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UILabel.h"
#include "input_guide/ClickGuideItem.h"
#include "input_guide/DragGuideItem.h"
#include "input_guide/GuideBehaviour.h"
#include "input_guide/GuideEventListener.h"
#include "input_guide/ScenarioGuideItem.h"
#include "support/ClientLog.h"

namespace {

using engine::GameObject;
using Guide::GuideEventListener;

class GuideManagerTest : public guidetest::GuideTest {
 protected:
  // Records onNextStep and OnGuideFinish (with InGuide as seen at the finish).
  void Watch() {
    // The handlers are kept in members because the lambdas point into this fixture; they live as
    // long as the counters they write to.
    stepHandler_ = std::make_shared<const std::function<void(GameObject*, int)>>(
        [this](GameObject* o, int i) { steps.emplace_back(o, i); });
    finishHandler_ = std::make_shared<const std::function<void()>>([this] {
      ++finished;
      // Read at the moment of the call. The member starts as true, so false proves both that the
      // handler ran and that the guide had already ended by then.
      inGuideAtFinish = manager().InGuide();
    });
    manager().onNextStep.Add(stepHandler_);
    manager().OnGuideFinish.Add(finishHandler_);
  }
  static bool HasListener(GameObject* o) { return o->GetComponent<GuideEventListener>() != nullptr; }
  // Null while no pointer is shown. A test that wants to see the pointer vanish puts the result
  // into a Ref first.
  static GameObject* Pointer() { return manager().guideUIObject.get(); }

  std::vector<std::pair<GameObject*, int>> steps;
  int finished = 0;
  bool inGuideAtFinish = true;
  Guide::GuideManager::StepHandler stepHandler_;
  Guide::GuideManager::VoidHandler finishHandler_;
};

TEST_F(GuideManagerTest, ParsingLinksHeldBackScenarioStepsAndSkipsUnknownKinds) {
  engine::LogCapture log;
  auto steps = manager().ParseGuideList(
      R"([{"type":2,"storyId":7},{"type":0,"path":"UIRoot/A","tipStr":"tap"},{"type":7},)"
      R"({"type":1,"from":"UIRoot/A","to":"UIRoot/B"},{"type":2},{}])");
  ASSERT_TRUE(steps);
  // Six records give five steps, since kind 7 is dropped. The indexes below count the steps that
  // remain: scenario, click, drag, scenario, click.
  ASSERT_EQ(steps->size(), 5u);
  auto* scenario = dynamic_cast<Guide::ScenarioGuideItem*>((*steps)[0].get());
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(scenario->StoryGid, 7);
  // A scenario step is linked to the step after it, because it waits for that step's target.
  EXPECT_EQ(scenario->NextKeyItem, (*steps)[1]);
  EXPECT_EQ((*steps)[1]->TargetPath, "UIRoot/A");
  EXPECT_EQ((*steps)[1]->TipString, "tap");
  auto* drag = dynamic_cast<Guide::DragGuideItem*>((*steps)[2].get());
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->From, "UIRoot/A");
  EXPECT_EQ(drag->To, "UIRoot/B");
  EXPECT_EQ((*steps)[3]->NextKeyItem, (*steps)[4]);  // the trailing record is a click step with no keys
  EXPECT_NE(dynamic_cast<Guide::ClickGuideItem*>((*steps)[4].get()), nullptr);
  EXPECT_EQ((*steps)[4]->TargetPath, "");
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Can't find guideItemType which type is : 7"));

  // A trailing scenario step keeps no next key step.
  auto trailing = manager().ParseGuideList(R"([{"type":0,"path":"x"},{"type":2}])");
  ASSERT_TRUE(trailing);
  EXPECT_EQ((*trailing)[1]->NextKeyItem, nullptr);
}

TEST_F(GuideManagerTest, TextThatIsNotAJsonArrayStartsNothing) {
  // Numbers beyond an int are refused too, rather than cast (undefined) or wrapped onto another kind.
  for (const char* text : {"{\"type\":0}", "nope", "[{\"type\":\"click\"}]", "[{\"type\":1e30}]",
                           "[{\"type\":2,\"storyId\":-1e30}]", "[{\"type\":4294967296}]"}) {
    // A whole number too large for an int is the subtle case here: 4294967296 is 2 to the power of
    // 32 and would wrap to 0, the click kind.
    std::string error;
    EXPECT_FALSE(manager().ParseGuideList(text, &error)) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(manager().ActiveGuideJSON(text));
  }
  EXPECT_FALSE(manager().InGuide());
  // The refusal comes before the guide root is made, so no object is left in the scene.
  EXPECT_EQ(GameObject::Find("GuideBehaviour"), nullptr);
}

TEST_F(GuideManagerTest, AClickStepBlocksOtherTargetsShowsThePointerAndAdvancesOnTheClick) {
  GameObject* ok = AddTarget("Ok", 100, 50, 100, 40);
  GameObject* other = AddTarget("Other", -200, 0, 100, 100);
  Watch();
  // Both targets exist already, so the first step is set up within this call and the checks below
  // need no frame in between.
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Ok", "Tap here"), Click("UIRoot/Other")})));

  EXPECT_TRUE(manager().InGuide());
  GameObject* root = GameObject::Find("GuideBehaviour");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->GetComponent<Guide::GuideBehaviour>(), nullptr);
  // The guide root must outlive a scene change, or a guide whose next target is in another scene
  // would end there.
  EXPECT_TRUE(root->survivesSceneLoad());
  EXPECT_NE(manager().UICamera.get(), nullptr);
  EXPECT_EQ(manager().Corners.size(), 4u);

  EXPECT_TRUE(HasListener(ok));
  EXPECT_TRUE(ColliderOn(ok));
  EXPECT_FALSE(ColliderOn(other));
  // The gesture recogniser is switched off as a whole, so the map does not react while a step
  // waits.
  EXPECT_FALSE(input->enabled());
  // A Ref turns false once its object is destroyed, which the check after the click relies on; a
  // plain pointer would then point to a dead object.
  engine::Ref<GameObject> pointer = Pointer();
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->transform()->parent(), root->transform());
  auto* tip = pointer->GetComponentInChildren<engine::UILabel>(true);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->enabled());
  EXPECT_EQ(tip->text(), "Tap here");
  // 100 x 40 gives 144 x 84 with the margins: too small, so 200 and the effect scale 200 / 160 * 960.
  EXPECT_FLOAT_EQ(pointer->transform()->Find("fx_ui_xinshouyindao")->localScale().x, 1200.0f);
  EXPECT_NEAR(pointer->transform()->position().x, 100.0f, 0.01f);
  EXPECT_NEAR(pointer->transform()->position().y, 50.0f, 0.01f);

  // Sends the click straight to the object, without a hit test on the screen.
  engine::UICamera::Click(ok);
  // The synthetic click at the target's screen point comes first, then onNextStep, then the next step.
  ASSERT_FALSE(gestures.seen.empty());
  EXPECT_EQ(gestures.seen.back().id, InputActionID::IA_ONEPOINT_CLICK);
  // The centre of the screen is (640, 360), so the target at (100, 50) lies at (740, 410).
  EXPECT_NEAR(gestures.seen.back().pos.x, 740.0f, 0.01f);
  EXPECT_NEAR(gestures.seen.back().pos.y, 410.0f, 0.01f);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], std::make_pair(ok, 0));
  EXPECT_FALSE(HasListener(ok));
  EXPECT_FALSE(pointer);
  // The second step is already active when the click returns: its target is on and the first
  // target is now among the blocked ones.
  EXPECT_TRUE(ColliderOn(other));
  EXPECT_FALSE(ColliderOn(ok));
  EXPECT_EQ(finished, 0);

  engine::UICamera::Click(other);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1], std::make_pair(other, 1));
  EXPECT_EQ(finished, 1);
  // By the time OnGuideFinish is called InGuide is false again, so a handler sees the engine as
  // idle.
  EXPECT_FALSE(inGuideAtFinish);
  // Colliders and input come back two frames after the last click.
  Frames(1);
  // One frame is not enough: colliders and input are still blocked, so the click that ended the
  // guide cannot also reach the objects behind it.
  EXPECT_FALSE(ColliderOn(ok));
  EXPECT_FALSE(input->enabled());
  Frames(1);
  EXPECT_TRUE(ColliderOn(ok));
  EXPECT_TRUE(ColliderOn(other));
  EXPECT_TRUE(input->enabled());
}

TEST_F(GuideManagerTest, AClickOnTheTargetPassesThroughTheHitTest) {
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  AddTarget("Other", 300, 0, 100, 100);
  Watch();
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Ok")})));
  // The other target's collider is off, so a tap there hits nothing.
  EXPECT_EQ(engine::UICamera::ClickAt(Screen(300, 0)), nullptr);
  EXPECT_TRUE(steps.empty());
  // This click goes from a screen point through the collider to the listener, so it works only
  // because the target's own collider was left on.
  EXPECT_EQ(engine::UICamera::ClickAt(Screen(0, 0)), ok);
  EXPECT_EQ(finished, 1);
}

TEST_F(GuideManagerTest, ATargetThatShowsUpLaterIsAwaitedWithInputBlockedFromTheFirstRetry) {
  GameObject* other = AddTarget("Other", -200, 0, 100, 100);
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Late")})));
  // The first look happens inside the call above and finds nothing; it leaves colliders and input
  // as they were.
  EXPECT_TRUE(ColliderOn(other));
  EXPECT_TRUE(input->enabled());
  Seconds(0.15f);
  EXPECT_FALSE(ColliderOn(other));
  EXPECT_FALSE(input->enabled());
  // Brings the wait to about 3 seconds, well within the limit of 20, and the step goes on looking
  // without a pointer.
  Seconds(2.85f);
  EXPECT_EQ(Pointer(), nullptr);
  GameObject* late = AddTarget("Late", 0, 0, 100, 100);
  Seconds(0.15f);
  EXPECT_NE(Pointer(), nullptr);
  // The target was made after the others had been blocked, and the next try still finds it and
  // keeps its collider on.
  EXPECT_TRUE(HasListener(late));
  EXPECT_TRUE(ColliderOn(late));
  EXPECT_FALSE(ColliderOn(other));
}

TEST_F(GuideManagerTest, ATargetUnderADisabledRootCameraWaitsForTheCamera) {
  GameObject* popup = GameObject::Create("Popup");
  GameObject* cameraObject = GameObject::Create("PopupCamera");
  cameraObject->transform()->SetParent(popup->transform(), false);
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  // With a mask of 0 the camera draws nothing, so its enabled state is what the test is about.
  camera->SetCullingMask(0);
  camera->SetEnabled(false);
  GameObject* button = AddTarget("Btn", 0, 0, 100, 100, popup);
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("Popup/Btn")})));
  Seconds(0.5f);
  EXPECT_FALSE(HasListener(button));
  EXPECT_EQ(Pointer(), nullptr);
  // The object exists, yet it counts as not ready while the camera under its root object is off,
  // and it is blocked like the others.
  EXPECT_FALSE(ColliderOn(button));
  camera->SetEnabled(true);
  Seconds(0.15f);
  EXPECT_TRUE(HasListener(button));
  EXPECT_NE(Pointer(), nullptr);
  EXPECT_TRUE(ColliderOn(button));
}

TEST_F(GuideManagerTest, AMissingTargetTimesOutOnceAfterTheLimitAndResetsTheEngine) {
  GameObject* other = AddTarget("Other", -200, 0, 100, 100);
  int timeouts = 0;
  // The callback takes a shared pointer; the local variable keeps the handler alive until the test
  // ends.
  auto onTimeOut = std::make_shared<const std::function<void()>>([&] { ++timeouts; });
  manager().FindTargetTimeOutCallback.Add(onTimeOut);
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Missing")})));
  // Stops just short of the limit of 20 seconds; the next 0.3 bring the total to 20.2.
  Seconds(19.9f);
  EXPECT_EQ(timeouts, 0);
  EXPECT_TRUE(manager().InGuide());
  EXPECT_FALSE(ColliderOn(other));
  Seconds(0.3f);
  EXPECT_EQ(timeouts, 1);
  EXPECT_FALSE(manager().InGuide());
  EXPECT_EQ(GameObject::Find("GuideBehaviour"), nullptr);
  EXPECT_TRUE(ColliderOn(other));
  EXPECT_TRUE(input->enabled());
  // The timeout resets the engine, and the callback list is emptied with it. A handler has to be
  // added again for a later guide.
  EXPECT_TRUE(manager().FindTargetTimeOutCallback.empty());
  // Another second passes to show that the search has really stopped and does not report again.
  Seconds(1.0f);
  EXPECT_EQ(timeouts, 1);
  EXPECT_FLOAT_EQ(manager().TimeOutLimit, 20.0f);
}

TEST_F(GuideManagerTest, ResetEndsTheSearchAndRemovesTheTargetsListeners) {
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  Watch();
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Ok")})));
  ASSERT_TRUE(HasListener(ok));
  manager().Reset();
  EXPECT_FALSE(HasListener(ok));
  EXPECT_FALSE(manager().InGuide());
  EXPECT_TRUE(ColliderOn(ok));
  // Reset drops the handlers without a finish being reported, so a test that starts another guide
  // has to add them again if it needs them.
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
  EXPECT_EQ(GameObject::Find("GuideBehaviour"), nullptr);

  // A step still searching ends with the guide root: its target, when it comes, is left alone.
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Later")})));
  // Long enough for the first retry, which blocks the colliders; the reset therefore has something
  // to give back.
  Seconds(0.2f);
  manager().Reset();
  GameObject* later = AddTarget("Later", 100, 0, 100, 100);
  Seconds(0.5f);
  EXPECT_FALSE(HasListener(later));
  EXPECT_TRUE(ColliderOn(later));
  EXPECT_TRUE(ColliderOn(ok));
  EXPECT_TRUE(input->enabled());
}

TEST_F(GuideManagerTest, QueuedGuidesAreKeptOncePerIdAndStartWhenTheirTargetShowsUp) {
  engine::LogCapture log;
  manager().PrepareGuideJson(3, Array({Click("UIRoot/Q")}), Guide::GuideSum::Type::optional);
  // The id decides what counts as the same guide: a second entry with id 3 is refused with a log
  // line and the queue keeps one.
  manager().PrepareGuideJson(3, Array({Click("UIRoot/Q")}), Guide::GuideSum::Type::optional);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("prevent guide : 3"));
  EXPECT_EQ(manager().guideQueue().size(), 1u);
  EXPECT_EQ(manager().guideQueue()[0]->GuideType, Guide::GuideSum::Type::optional);
  EXPECT_TRUE(manager().HaveGuideData());
  manager().PrepareGuideJson(4, "[]", Guide::GuideSum::Type::force);  // no steps: not queued
  EXPECT_EQ(manager().guideQueue().size(), 1u);

  // Starting a queued guide whose target is missing does not begin it. It is placed among the
  // waiting items, and InGuide stays false until the target is found.
  manager().ActiveGuide();
  EXPECT_FALSE(manager().InGuide());
  EXPECT_EQ(manager().waitingItems().size(), 1u);
  Seconds(1.0f);  // a queued wait has no time limit
  GameObject* q = AddTarget("Q", 0, 0, 100, 100);
  Seconds(0.15f);
  EXPECT_TRUE(manager().InGuide());
  // Once it starts, the guide leaves both the queue and the waiting list, so it cannot start a
  // second time.
  EXPECT_TRUE(manager().guideQueue().empty());
  EXPECT_TRUE(manager().waitingItems().empty());
  EXPECT_TRUE(HasListener(q));
}

TEST_F(GuideManagerTest, ADragStepFramesItsSourceAndAdvancesWhenTheDestinationIsClicked) {
  GameObject* from = AddTarget("From", -100, 0, 80, 80);
  GameObject* to = AddTarget("To", 100, 0, 60, 60);
  GameObject* other = AddTarget("Other", 300, 0, 100, 100);
  Watch();
  ASSERT_TRUE(manager().ActiveGuideJSON(R"([{"type":1,"from":"UIRoot/From","to":"UIRoot/To"}])"));
  // Both ends of the drag stay usable while the rest is blocked.
  EXPECT_TRUE(ColliderOn(from));
  EXPECT_TRUE(ColliderOn(to));
  EXPECT_FALSE(ColliderOn(other));
  GameObject* frame = Pointer();
  ASSERT_NE(frame, nullptr);
  auto* sprite = frame->GetComponent<engine::UISprite>();
  EXPECT_EQ(sprite->width(), 100);  // 80 + 10 + 10
  EXPECT_EQ(sprite->height(), 100);
  EXPECT_FALSE(frame->GetComponentInChildren<engine::UILabel>(true)->enabled());  // no tip
  EXPECT_NEAR(frame->transform()->position().x, -100.0f, 0.01f);
  auto* listener = to->GetComponent<GuideEventListener>();
  ASSERT_NE(listener, nullptr);
  // The listener carries the kind of the step, 1 for a drag, and the step itself, which must be
  // the current one.
  EXPECT_EQ(listener->Type, 1);
  EXPECT_EQ(std::static_pointer_cast<Guide::GuideItem>(listener->Guide), manager().CurrentGuideItem());
  // The source has no listener, so a click on it does not end the step; the destination alone
  // decides.
  EXPECT_FALSE(HasListener(from));

  engine::UICamera::Click(to);
  // The drag step has no TargetObject: the synthetic click goes to the screen origin.
  ASSERT_FALSE(gestures.seen.empty());
  EXPECT_EQ(gestures.seen.back().id, InputActionID::IA_ONEPOINT_CLICK);
  EXPECT_FLOAT_EQ(gestures.seen.back().pos.x, 0.0f);
  EXPECT_FLOAT_EQ(gestures.seen.back().pos.y, 0.0f);
  ASSERT_EQ(steps.size(), 1u);
  // The object reported to onNextStep is the one that was clicked, here the destination.
  EXPECT_EQ(steps[0], std::make_pair(to, 0));
  EXPECT_EQ(finished, 1);
}

TEST_F(GuideManagerTest, ThePointerFollowsItsTargetAndALostTargetIsSearchedAgain) {
  GameObject* ok = AddTarget("Ok", 0, 0, 300, 200);
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Ok")})));
  engine::Ref<GameObject> pointer = Pointer();
  ASSERT_TRUE(pointer);
  // 300 x 200: 344 x 244 with the margins; 344 / 160 * 960.
  EXPECT_FLOAT_EQ(pointer->transform()->Find("fx_ui_xinshouyindao")->localScale().x, 2064.0f);
  // Within the first frames the pointer follows at once, so a single frame is enough to see it at
  // the new place.
  ok->transform()->SetPosition({50, 20, 0});
  Frames(1);
  EXPECT_NEAR(pointer->transform()->position().x, 50.0f, 0.01f);
  EXPECT_NEAR(pointer->transform()->position().y, 20.0f, 0.01f);
  // After five frames the pointer follows at 20 updates per second.
  Frames(5);
  ok->transform()->SetPosition({-40, 0, 0});
  // 20 updates per second means one every 0.05 s. A frame of 0.01 s is too short, so the pointer
  // stays at 50; the next 0.05 s make it due.
  Frames(1, 0.01f);
  EXPECT_NEAR(pointer->transform()->position().x, 50.0f, 0.01f);
  Frames(1, 0.05f);
  EXPECT_NEAR(pointer->transform()->position().x, -40.0f, 0.01f);

  engine::LogCapture log;
  // Losing the target takes the pointer away but not the guide: the step goes back to searching
  // for the same path.
  engine::Object::Destroy(ok);
  Seconds(0.1f);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Check target is NULL."));
  EXPECT_FALSE(pointer);
  EXPECT_TRUE(manager().InGuide());
  // A new object under the old path is accepted, since the step searches by path and is not tied
  // to the first object.
  GameObject* again = AddTarget("Ok", 0, 0, 100, 100);
  Seconds(0.15f);
  EXPECT_TRUE(HasListener(again));
  EXPECT_NE(Pointer(), nullptr);
}

TEST_F(GuideManagerTest, AutoGuideClicksTheTargetHalfASecondAfterItIsConfirmed) {
  AddTarget("Ok", 0, 0, 100, 100);
  AddTarget("Next", 200, 0, 100, 100);
  // Set before the guide starts, so the first target is already clicked without a player.
  manager().AutoGuide = true;
  Watch();
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Ok"), Click("UIRoot/Next")})));
  // 0.4 s is still under the half second. At 0.6 s the first click has happened, and the second
  // target then gets a half second of its own, which the last 0.6 s cover.
  Seconds(0.4f);
  EXPECT_TRUE(steps.empty());
  Seconds(0.2f);
  EXPECT_EQ(steps.size(), 1u);
  Seconds(0.6f);
  EXPECT_EQ(finished, 1);
}

TEST_F(GuideManagerTest, AScenarioStepWaitsForTheNextClickTargetThenBlocksEveryTarget) {
  GameObject* other = AddTarget("Other", -200, 0, 100, 100);
  Watch();
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({R"({"type":2,"storyId":1})", Click("UIRoot/Later")})));
  Seconds(1.0f);
  GameObject* later = AddTarget("Later", 0, 0, 100, 100);
  Seconds(0.15f);
  // Unlike a click step, a scenario step blocks even the target it has waited for, and it shows no
  // pointer and adds no listener.
  EXPECT_FALSE(ColliderOn(later));
  EXPECT_FALSE(ColliderOn(other));
  EXPECT_FALSE(HasListener(later));
  EXPECT_EQ(Pointer(), nullptr);
  EXPECT_TRUE(manager().InGuide());
  // Finding the target does not advance the guide; the scenario step is still the current one.
  EXPECT_EQ(manager().CurrentGuideItem(), manager().currentGuide()->GuideList[0]);

  // While it waits, the click step's time limit applies.
  manager().Reset();
  // Shortened to 1 second so that the wait of 1.2 seconds below passes it.
  manager().TimeOutLimit = 1.0f;
  int timeouts = 0;
  auto onTimeOut = std::make_shared<const std::function<void()>>([&] { ++timeouts; });
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({R"({"type":2})", Click("UIRoot/Missing")})));
  // Added after the start, which works because the timeout comes only later, during the frames.
  manager().FindTargetTimeOutCallback.Add(onTimeOut);
  Seconds(1.2f);
  EXPECT_EQ(timeouts, 1);
  EXPECT_FALSE(manager().InGuide());
}

TEST_F(GuideManagerTest, RegisteringAKindTwiceKeepsTheFirst) {
  engine::LogCapture log;
  // Offers a drag step for the kind that click steps already use. If the later entry won, the
  // parsed record below would be a drag step.
  manager().RegisterItem(0, [] { return std::make_shared<Guide::DragGuideItem>(); });
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("<color=yellow>type: 0 already registered. </color>"));
  auto steps = manager().ParseGuideList(R"([{"type":0}])");
  ASSERT_TRUE(steps);
  EXPECT_NE(dynamic_cast<Guide::ClickGuideItem*>((*steps)[0].get()), nullptr);
}

// Colliders that were off before a guide are off after it, however the guide ends; the others come back.
TEST_F(GuideManagerTest, CollidersGetBackTheStateTheyHadBeforeTheGuide) {
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  GameObject* on = AddTarget("On", 200, 0, 100, 100);
  GameObject* off = AddTarget("Off", -200, 0, 100, 100);
  // Switched off before a guide begins; this is the state that has to come back after the three
  // ways a guide can end below.
  off->GetComponent<engine::BoxCollider>()->SetEnabled(false);
  // Finished: restored two frames after the last click.
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Off"), Click("UIRoot/Ok")})));
  EXPECT_TRUE(ColliderOn(off)) << "the step's target is on while it waits";
  engine::UICamera::Click(off);
  engine::UICamera::Click(ok);
  Frames(2);
  // The guide had switched this collider on as a target, so turning everything back on at the end
  // would be wrong here.
  EXPECT_FALSE(ColliderOn(off));
  EXPECT_TRUE(ColliderOn(ok));
  EXPECT_TRUE(ColliderOn(on));
  EXPECT_TRUE(input->enabled());
  // Reset while a step waits, and a reset with no guide at all.
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Ok")})));
  EXPECT_FALSE(ColliderOn(on));
  // A reset gives the colliders back at once, without the two frames that a finished guide takes.
  manager().Reset();
  EXPECT_FALSE(ColliderOn(off));
  EXPECT_TRUE(ColliderOn(on));
  // With no guide running there is nothing to restore, and the reset must not switch on a collider
  // that was off.
  manager().Reset();
  EXPECT_FALSE(ColliderOn(off));
  // Timed out.
  manager().TimeOutLimit = 0.2f;
  ASSERT_TRUE(manager().ActiveGuideJSON(Array({Click("UIRoot/Missing")})));
  Seconds(0.5f);
  EXPECT_FALSE(manager().InGuide());
  EXPECT_FALSE(ColliderOn(off));
  EXPECT_TRUE(ColliderOn(on));
}

// The pointer's receivers get the guide camera's corners with the message.
TEST_F(GuideManagerTest, OnShowGuideUICarriesTheCornerList) {
  struct CornerReceiver : engine::Behaviour {
    std::vector<engine::Vector3> corners;
    int calls = 0;
    // Returns false for other messages to say that they were not handled, and counts the one it is
    // after to show it arrives once.
    bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override {
      if (method != "OnShowGuideUI") return false;
      ++calls;
      // get_if gives null if the message carries something else; the list then stays empty and the
      // size check below fails.
      if (const auto* list = std::get_if<std::vector<engine::Vector3>>(&arg)) corners = *list;
      return true;
    }
  };
  // Creates the guide root with its camera and fills Corners without a guide running, so
  // ShowGuideUI has a list to send.
  manager().PrepareGuideRoot();
  ASSERT_EQ(manager().Corners.size(), 4u);
  GameObject* shown = GameObject::Create("Shown");
  auto* receiver = shown->AddComponent<CornerReceiver>();
  manager().ShowGuideUI(shown);
  EXPECT_EQ(receiver->calls, 1);
  ASSERT_EQ(receiver->corners.size(), 4u);
  EXPECT_EQ(receiver->corners, manager().Corners);
  // Entries 0 and 2 must differ, which rules out a list of four equal default points.
  EXPECT_NE(receiver->corners[0], receiver->corners[2]);
}

}  // namespace
