/*
 * Feeds touches, keys and mouse buttons to the recogniser and compares the gestures that reach a
 * recording handler, in order. The recogniser looks at the input frame by frame, so a test feeds
 * an event, runs a frame and feeds the next; events meant to coincide share one frame. Drag state
 * lasts from frame to frame, which is why several tests end with an ordinary tap to show that
 * nothing was left over. Runs of 20 frames at 0.05, one second in all, keep separate taps from
 * counting as a double click.
 */
#include "input_guide/InputManager.h"

#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

#include "GuideFixture.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/ui/UISprite.h"

namespace {

using engine::InputFeed;
using engine::Vector2;
using Ids = std::vector<int>;

// The ids as plain ints, so that lists of expected gestures compare directly with what the
// recording handler returns.
constexpr int kPress = InputActionID::IA_ONEPOINT_PRESS;
constexpr int kClick = InputActionID::IA_ONEPOINT_CLICK;
constexpr int kDouble = InputActionID::IA_ONEPOINT_DOUBLECLICK;
constexpr int kDrag = InputActionID::IA_ONEPOINT_DRAG;
constexpr int kDragExit = InputActionID::IA_ONEPOINT_DRAG_EXIT;
constexpr int kDrag2 = InputActionID::IA_TWOPOINT_DRAG;
constexpr int kDragExit2 = InputActionID::IA_TWOPOINT_DRAG_EXIT;
constexpr int kDebug = InputActionID::IA_THREE_CLICK;

class InputManagerTest : public guidetest::GuideTest {
 protected:
  // One fed event, then one frame.
  template <class F>
  static void Step(F feed) {
    // The frame must follow at once: the recogniser has to see this event before the next one
    // changes the finger's state.
    feed();
    Frames(1);
  }
};

TEST_F(InputManagerTest, StartMakesItTheInstanceWithBothFocusesOn) {
  EXPECT_EQ(InputManager::Instance(), input);
  engine::GameObject* other = engine::GameObject::Create("Other");
  auto* second = other->AddComponent<InputManager>();
  // Switched off before the first frame, so that the checks below show Start switching both on.
  second->KeyBoardFocus = false;
  second->MouseFocus = false;
  Frames(1);
  EXPECT_EQ(InputManager::Instance(), second);
  EXPECT_TRUE(second->KeyBoardFocus);
  EXPECT_TRUE(second->MouseFocus);
  engine::Object::Destroy(other);
  // With the current instance gone there is none: the fixture's own recogniser still exists but
  // does not take its place back.
  EXPECT_EQ(InputManager::Instance(), nullptr);
}

// A finger that moves `distance` pixels to the right of its press, in steps of 10, then lifts.
struct MoveCase {
  float distance;
  Ids expected;
};

TEST_F(InputManagerTest, AFingerClicksBelowFortyPixelsAndDragsFromThere) {
  const std::vector<MoveCase> cases = {
      {0, {kPress, kClick}},
      {39, {kPress, kClick}},
      {40, {kPress, kDrag, kDragExit}},
      {60, {kPress, kDrag, kDrag, kDrag, kDragExit}},  // at 40, then every moved frame: 50, 60
  };
  for (const MoveCase& c : cases) {
    gestures.seen.clear();
    Step([] { InputFeed::TouchBegin(0, {100, 100}); });
    // Stops short of the full distance, which the next line feeds once. For 39 the moves are 10,
    // 20, 30 and 39, and the touch stays a click; for 60 they are 10 to 50 and then 60, with drags
    // at 40, 50 and 60.
    for (float d = 10; d < c.distance; d += 10) Step([d] { InputFeed::TouchMove(0, {100 + d, 100}); });
    if (c.distance > 0) Step([&] { InputFeed::TouchMove(0, {100 + c.distance, 100}); });
    Step([&] { InputFeed::TouchEnd(0, {100 + c.distance, 100}); });
    Frames(20, 0.05f);  // no multi-tap with the next case
    EXPECT_EQ(gestures.Ids(), c.expected) << c.distance;
  }
}

TEST_F(InputManagerTest, ASecondQuickTapIsADoubleClick) {
  Step([] { InputFeed::TouchBegin(0, {200, 200}); });
  Step([] { InputFeed::TouchEnd(0, {200, 200}); });
  // Follows without a pause and 2 pixels away, which still counts as the same spot.
  Step([] { InputFeed::TouchBegin(0, {202, 200}); });
  Step([] { InputFeed::TouchEnd(0, {202, 200}); });
  // The first click is delivered at once and not held back to wait for a second tap, so a handler
  // hears a click before each double click.
  EXPECT_EQ(gestures.Ids(), (Ids{kPress, kClick, kPress, kDouble}));
  EXPECT_FLOAT_EQ(gestures.seen.back().pos.x, 202.0f);
}

TEST_F(InputManagerTest, ACancelledDragEndsItAndTheNextTapIsNormal) {
  Step([] { InputFeed::TouchBegin(0, {100, 100}); });
  // 100 pixels in one frame give a single Drag: drags are counted by moved frames, not by
  // distance.
  Step([] { InputFeed::TouchMove(0, {200, 100}); });
  Step([] { InputFeed::TouchCancel(0, {200, 100}); });
  Frames(20, 0.05f);
  Step([] { InputFeed::TouchBegin(0, {100, 100}); });
  Step([] { InputFeed::TouchCancel(0, {100, 100}); });  // no drag: nothing
  Frames(20, 0.05f);
  Step([] { InputFeed::TouchBegin(0, {300, 300}); });
  Step([] { InputFeed::TouchEnd(0, {300, 300}); });
  // By touch: the cancelled drag gives Press, Drag, DragExit; the cancelled tap gives Press alone,
  // with no Click; the last tap gives Press and Click.
  EXPECT_EQ(gestures.Ids(), (Ids{kPress, kDrag, kDragExit, kPress, kPress, kClick}));
}

TEST_F(InputManagerTest, TwoFingersDragWhenOneMovesMoreThanAPixelAndExitOnceWhenOneLifts) {
  Step([] { InputFeed::TouchBegin(0, {100, 100}); });
  Step([] { InputFeed::TouchBegin(1, {300, 100}); });
  // Drops the Press of the first finger, so that the list holds what the pair of fingers does from
  // here on.
  gestures.seen.clear();
  Frames(3);  // resting still
  Step([] { InputFeed::TouchMove(1, {301, 100}); });  // one pixel: nothing
  EXPECT_TRUE(gestures.seen.empty());
  // 301 to 310 is more than one pixel, and so is the move of the other finger from 100 to 90; each
  // of these two frames gives one Drag2.
  Step([] { InputFeed::TouchMove(1, {310, 100}); });
  Step([] { InputFeed::TouchMove(0, {90, 100}); });
  Step([] { InputFeed::TouchEnd(1, {310, 100}); });
  Frames(2);  // one finger left, resting
  EXPECT_EQ(gestures.Ids(), (Ids{kDrag2, kDrag2, kDragExit2}));
  // The second Drag2 is recorded with the position of finger 0, which has just moved to 90.
  EXPECT_FLOAT_EQ(gestures.seen[1].pos.x, 90.0f);
  // Lifting two resting fingers without a drag delivers nothing.
  Step([] { InputFeed::TouchEnd(0, {90, 100}); });
  Frames(20, 0.05f);
  gestures.seen.clear();
  Step([] { InputFeed::TouchBegin(0, {100, 100}); });
  Step([] { InputFeed::TouchBegin(1, {300, 100}); });
  Step([] { InputFeed::TouchEnd(1, {300, 100}); });
  // The one Press is from the first finger. The second finger adds none, and lifting it without a
  // drag gives neither a Click nor a DragExit2.
  EXPECT_EQ(gestures.Ids(), (Ids{kPress}));
}

TEST_F(InputManagerTest, ThreeFingersAskForTheDebugToolEveryFrame) {
  // All three go down in the same frame, so no one-finger or two-finger stage comes before.
  Step([] {
    InputFeed::TouchBegin(0, {100, 100});
    InputFeed::TouchBegin(1, {200, 100});
    InputFeed::TouchBegin(2, {300, 100});
  });
  gestures.seen.clear();
  Frames(10);
  // The parentheses matter: they make ten copies of kDebug, where braces would make a list of the
  // two numbers.
  EXPECT_EQ(gestures.Ids(), Ids(10, kDebug));
}

TEST_F(InputManagerTest, TouchesOverAWidgetAreIgnoredIncludingTheEndOfADrag) {
  engine::UISprite* widget = Add<engine::UISprite>("Panel", 0, 0, 200, 200);
  // The collider is what makes the widget catch touches; `over` below is the screen position of
  // its centre.
  widget->SetCollider(true);
  const Vector2 over = Screen(0, 0);
  Step([&] { InputFeed::TouchBegin(0, over); });
  Step([&] { InputFeed::TouchEnd(0, over); });
  EXPECT_TRUE(gestures.seen.empty());
  Frames(20, 0.05f);
  // A drag that started on the map and ends over the widget gets no exit.
  Step([] { InputFeed::TouchBegin(0, {20, 20}); });
  Step([] { InputFeed::TouchMove(0, {80, 20}); });
  // This frame is ignored because the finger is now over the widget, so the list keeps a single
  // Drag although the finger moved far.
  Step([&] { InputFeed::TouchMove(0, over); });
  Step([&] { InputFeed::TouchEnd(0, over); });
  EXPECT_EQ(gestures.Ids(), (Ids{kPress, kDrag}));
  // The next tap on the map is a normal Press and Click, not a drag exit.
  Frames(20, 0.05f);
  gestures.seen.clear();
  Step([] { InputFeed::TouchBegin(0, {20, 20}); });
  Step([] { InputFeed::TouchEnd(0, {20, 20}); });
  EXPECT_EQ(gestures.Ids(), (Ids{kPress, kClick}));

  // Likewise for two fingers whose drag ended over the widget: resting fingers give no DragExit2.
  Step([] { InputFeed::TouchBegin(0, {20, 20}); });
  Step([] { InputFeed::TouchBegin(1, {80, 20}); });
  Step([] { InputFeed::TouchMove(1, {90, 20}); });
  // Both fingers move in one frame, so there is no frame with one on the map and the other over
  // the widget.
  Step([&] {
    InputFeed::TouchMove(0, over);
    InputFeed::TouchMove(1, over);
  });
  Step([&] { InputFeed::TouchEnd(1, over); });
  Step([&] { InputFeed::TouchEnd(0, over); });
  Frames(20, 0.05f);
  gestures.seen.clear();
  Step([] { InputFeed::TouchBegin(0, {20, 20}); });
  Step([] { InputFeed::TouchBegin(1, {80, 20}); });
  Step([] { InputFeed::TouchEnd(1, {80, 20}); });
  EXPECT_EQ(gestures.Ids(), (Ids{kPress}));
}

TEST_F(InputManagerTest, NothingIsRecognisedWithoutHandlerWithoutMouseFocusOrWhileSwitchedOff) {
  // One complete tap with a second of rest after it, so that a later tap would count as a new
  // click.
  auto tap = [] {
    Step([] { InputFeed::TouchBegin(0, {100, 100}); });
    Step([] { InputFeed::TouchEnd(0, {100, 100}); });
    Frames(20, 0.05f);
  };
  // Each condition is restored before the next is tried, so every tap is blocked by exactly one of
  // them.
  input->MouseFocus = false;
  tap();
  input->MouseFocus = true;
  input->SetEnabled(false);
  tap();
  input->SetEnabled(true);
  input->SetInputHandler(nullptr);
  tap();
  input->SimulateClick({5, 6, 7});
  EXPECT_TRUE(gestures.seen.empty());
  input->SetInputHandler(&gestures);
  // A simulated click goes straight to the handler, without a frame; the call above, with no
  // handler set, was simply dropped.
  input->SimulateClick({5, 6, 7});
  ASSERT_EQ(gestures.seen.size(), 1u);
  EXPECT_EQ(gestures.seen[0].id, kClick);
  EXPECT_FLOAT_EQ(gestures.seen[0].pos.x, 5.0f);
  EXPECT_FLOAT_EQ(gestures.seen[0].pos.y, 6.0f);
}

TEST_F(InputManagerTest, KeysGoThroughTheKeyMapWhileKeyboardFocusIsOn) {
  using engine::KeyCode;
  input->SetKeyCode(7, KeyCode::A);
  input->SetKeyCode(7, KeyCode::Space);  // replaces
  EXPECT_TRUE(input->ContainsKey(7));
  EXPECT_EQ(input->GetKeyCode(7), KeyCode::Space);
  EXPECT_EQ(input->GetKeyCode(8), KeyCode::None);
  Step([] { InputFeed::KeyDown(KeyCode::Space); });
  EXPECT_TRUE(input->GetKey(7));
  EXPECT_TRUE(input->GetKeyDown(7));
  EXPECT_FALSE(input->GetKey(8));
  input->KeyBoardFocus = false;
  // The key is still held down here: the focus flag masks the query and leaves key state and key
  // map alone.
  EXPECT_FALSE(input->GetKey(7));
  input->KeyBoardFocus = true;
  Step([] { InputFeed::KeyUp(KeyCode::Space); });
  EXPECT_TRUE(input->GetKeyUp(7));
  input->SetKeyMap(nullptr);  // ignored
  EXPECT_TRUE(input->ContainsKey(7));
  const std::unordered_map<int32_t, KeyCode> map = {{1, KeyCode::A}};
  // Replaces the whole map and does not merge, so key 7 is gone. The map passed in is const and
  // yet key 1 can be removed afterwards, so the recogniser works on a copy of its own.
  input->SetKeyMap(&map);
  EXPECT_FALSE(input->ContainsKey(7));
  input->RemoveKeyCode(1);
  EXPECT_FALSE(input->ContainsKey(1));

  Step([] { InputFeed::MouseDown(InputManager::BUTTON_RIGHT); });
  EXPECT_TRUE(input->MouseButton(InputManager::BUTTON_RIGHT));
  EXPECT_TRUE(input->MouseButtonDown(InputManager::BUTTON_RIGHT));
  input->MouseFocus = false;
  // The button is still held, so it is the missing mouse focus alone that hides it.
  EXPECT_FALSE(input->MouseButton(InputManager::BUTTON_RIGHT));
  EXPECT_TRUE(InputManager::AnyKey());  // unconditional
}

}  // namespace
