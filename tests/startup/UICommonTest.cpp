/*
 * Drives the shell's message boxes and toasts through UICommon's static calls, on a shell booted
 * with English texts and a MessageBox template. Open boxes form a stack, and two static counters
 * hold the z position and camera depth the next box will take, so the tests check the counters
 * along with the boxes. The fixture's listener records the events UICommon reports, and some tests
 * compare that record with the calls they made. A pressed button only runs its callback; whether
 * the box then closes depends on that callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/io/Application.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UILabel.h"
#include "startup/MessageBox.h"
#include "startup/MessageBoxButton.h"
#include "startup/ShellComponentsFixture.h"
#include "startup/ToastUI.h"
#include "startup/UICommon.h"
#include "support/ClientLog.h"

namespace {

using engine::Ref;
using engine::Vector3;

class UICommonTest : public vtest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AddEnglish();
    AddTemplate("MessageBox.prefab", MessageBoxTemplate(false));
    Boot();
    // Registered last, so events_ starts empty after boot and holds only what the test itself
    // causes.
    listener_ = UICommon::AddListener([this](const ShellUIEvent& e) { events_.push_back(e); });
  }
  void TearDown() override {
    // The listener captures this, and UICommon's listeners outlive the fixture. Left registered, a
    // later event would push into a destroyed vector.
    UICommon::RemoveListener(listener_);
    ShellTest::TearDown();
  }

  // A one-button box with an empty callback, for tests that look only at the stack and never press
  // it.
  static MessageBox* One(const std::string& text) { return UICommon::ShowMessageBox(text, "OK", {}); }
  // Needs a box with a camera on it or below it, as the result of the lookup is used unchecked.
  static float Depth(MessageBox* box) { return box->gameObject()->GetComponentInChildren<engine::Camera>()->depth(); }

  int listener_ = 0;
  std::vector<ShellUIEvent> events_;
};

TEST_F(UICommonTest, StackedBoxesStepInZAndDepthAndClosingOneTakesThoseAbove) {
  // Held by Ref rather than raw pointer because the test asks about boxes after they are
  // destroyed; a Ref then reads as false, where a raw pointer would dangle.
  Ref<MessageBox> a = One("a");
  Ref<MessageBox> b = One("b");
  Ref<MessageBox> c = One("c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->transform()->position(), Vector3(0, 0, 0));
  EXPECT_EQ(b->transform()->position(), Vector3(0, 0, 10));
  EXPECT_EQ(c->transform()->position(), Vector3(0, 0, 20));
  EXPECT_EQ(Depth(a.get()), 100.0f);
  EXPECT_EQ(Depth(b.get()), 101.0f);
  EXPECT_EQ(Depth(c.get()), 102.0f);
  // Each box adds 10 to z and 1 to depth, from 0 and 100. After three boxes the counters stand at
  // 30 and 103, which a fourth would get.
  EXPECT_EQ(UICommon::nextZ, 30.0f);
  EXPECT_EQ(UICommon::nextDepth, 103);

  b->Close();
  EXPECT_FALSE(b) << "the closed box reads as none at once";
  EXPECT_FALSE(c) << "the box above it goes with it";
  EXPECT_TRUE(a);
  ASSERT_EQ(UICommon::messageBoxes.size(), 1u);
  EXPECT_EQ(UICommon::messageBoxes[0], a);

  // One box is left, so the counters fell back to 10 and 101 and the new box takes the place b
  // had, leaving no gap.
  Ref<MessageBox> d = One("d");
  EXPECT_EQ(d->transform()->position(), Vector3(0, 0, 10));
  EXPECT_EQ(Depth(d.get()), 101.0f);
}

TEST_F(UICommonTest, OneButtonIsCentredAndTheSecondHidden) {
  MessageBox* box = UICommon::ShowMessageBox("text", "OK", {});
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "text");
  EXPECT_EQ(box->button1->transform()->localPosition(), UICommon::singleButtonPosition);
  EXPECT_FALSE(box->button2->gameObject()->activeSelf());
  EXPECT_EQ(box->ButtonLabels(), std::vector<std::string>{"OK"});
  // Indexes start at 0, so 1 means the hidden second button; pressing it is refused with false.
  EXPECT_FALSE(box->PressButton(1));
}

TEST_F(UICommonTest, TwoButtonsSitLeftAndRightAndCallTheirOwnCallbacksWithTheBox) {
  std::vector<std::string> pressed;
  MessageBox* seen = nullptr;
  MessageBox* box = UICommon::ShowMessageBox(
      "Retry?", "Retry",
      [&](MessageBox* b) {
        pressed.push_back("retry");
        seen = b;
      },
      std::string("Leave"),
      [&](MessageBox* b) {
        pressed.push_back("leave");
        seen = b;
      });
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->button1->transform()->localPosition(), UICommon::leftButtonPosition);
  EXPECT_EQ(box->button2->transform()->localPosition(), UICommon::rightButtonPosition);
  EXPECT_EQ(box->ButtonLabels(), (std::vector<std::string>{"Retry", "Leave"}));

  // The second button is pressed by a UI click and the first by index, so both routes are covered.
  // The reversed order also shows that each button runs its own callback: "leave" comes before
  // "retry".
  ASSERT_TRUE(engine::UICamera::ClickByName("Button2"));
  ASSERT_TRUE(box->PressButton(0));
  EXPECT_EQ(pressed, (std::vector<std::string>{"leave", "retry"}));
  EXPECT_EQ(seen, box);
  // A button only calls back: the box stays until a callback closes it.
  EXPECT_EQ(UICommon::messageBoxes.size(), 1u);
}

TEST_F(UICommonTest, ACallbackThatClosesTheBoxRemovesItAndMayOpenTheNext) {
  int retries = 0;
  // Spelled as std::function because the callback passes itself on to the next box, which a lambda
  // held in an auto variable cannot do.
  std::function<void(MessageBox*)> retry = [&](MessageBox* b) {
    // Closing first empties the stack, so the next box starts again at the bottom and the loop
    // below finds exactly one. The box is not touched after this.
    b->Close();
    ++retries;
    // Presses one and two bring retries to 1 and 2 and open another box; the third brings it to 3
    // and opens none, so the loop's three presses use up three boxes.
    if (retries < 3) UICommon::ShowMessageBox("again", "Retry", retry);
  };
  UICommon::ShowMessageBox("fail", "Retry", retry);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(UICommon::messageBoxes.size(), 1u) << i;
    ASSERT_TRUE(UICommon::messageBoxes.back()->PressButton(0));
    Frames(1);
  }
  EXPECT_EQ(retries, 3);
  EXPECT_TRUE(UICommon::messageBoxes.empty());
  EXPECT_EQ(engine::GameObject::Find("MessageBox(Clone)"), nullptr);
  // With the stack empty the counters are back at their starting values, however many boxes came
  // and went.
  EXPECT_EQ(UICommon::nextZ, 0.0f);
  EXPECT_EQ(UICommon::nextDepth, 100);
}

TEST_F(UICommonTest, ObserversSeeBoxesShownAndClosedAndCanAnswerThem) {
  int answered = -1;
  const int auto_answer = UICommon::AddListener([&](const ShellUIEvent& e) {
    // Answers from inside the event, so the button must already work when the box is announced.
    // The box is therefore closed before ShowMessageBox returns, and its result is not used here.
    if (e.kind == ShellUIEvent::Kind::MessageBoxShown && e.text == "auto") e.box->PressButton(1);
  });
  UICommon::ShowMessageBox(
      "auto", "A", [&](MessageBox*) { answered = 0; }, std::string("B"),
      [&](MessageBox* b) {
        answered = 1;
        b->Close();
      });
  // Removed once its box is answered, since it captures a local of this test.
  UICommon::RemoveListener(auto_answer);
  EXPECT_EQ(answered, 1);

  MessageBox* lower = One("lower");
  One("upper");
  // Given the lower box, this closes "upper" but leaves the "lower" object alive, while still
  // taking both off the stack.
  UICommon::RemoveMessageBox(lower);

  std::vector<std::pair<ShellUIEvent::Kind, std::string>> seen;
  for (const ShellUIEvent& e : events_) seen.emplace_back(e.kind, e.text);
  using K = ShellUIEvent::Kind;
  // The closed events run from the given box upwards: "lower" before "upper", not top first.
  const std::vector<std::pair<K, std::string>> expected = {
      {K::MessageBoxShown, "auto"},  {K::MessageBoxClosed, "auto"},  {K::MessageBoxShown, "lower"},
      {K::MessageBoxShown, "upper"}, {K::MessageBoxClosed, "lower"}, {K::MessageBoxClosed, "upper"}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(events_[0].buttons, (std::vector<std::string>{"A", "B"}));
  // RemoveMessageBox destroys only the boxes above the one given.
  EXPECT_TRUE(Ref<MessageBox>(lower));
}

TEST_F(UICommonTest, RemovingABoxNotOnTheStackOnlyRecountsTheCounters) {
  MessageBox* kept = One("kept");
  UICommon::nextZ = 99.0f;  // as a caller that moved the counters would leave them
  // Null matches no box, so nothing is removed, yet the counters are worked out anew from the
  // stack: one box gives 0 + 10 and 100 + 1, and the 99 is gone.
  UICommon::RemoveMessageBox(nullptr);
  EXPECT_EQ(UICommon::nextZ, 10.0f);
  EXPECT_EQ(UICommon::nextDepth, 101);
  EXPECT_TRUE(Ref<MessageBox>(kept));
}

TEST_F(UICommonTest, AskQuitGameQuitsOnYesAndClosesOnNo) {
  UICommon::AskQuitGame();
  ASSERT_EQ(UICommon::messageBoxes.size(), 1u);
  MessageBox* box = UICommon::messageBoxes[0].get();
  EXPECT_EQ(box->text(), "Leave the game?");
  EXPECT_EQ(box->ButtonLabels(), (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(box->timerLabel->gameObject()->activeSelf(), false);

  // Index 1 is "No": the box closes and no quit is requested.
  ASSERT_TRUE(box->PressButton(1));
  EXPECT_TRUE(UICommon::messageBoxes.empty());
  EXPECT_FALSE(engine::Application::IsQuitRequested());

  // The first box is gone, so the "Yes" path needs a fresh one.
  UICommon::AskQuitGame();
  ASSERT_TRUE(UICommon::messageBoxes[0]->PressButton(0));
  EXPECT_TRUE(engine::Application::IsQuitRequested());
}

// A first start whose bundles are not there yet still shows its failure: the box is built without the
// template. A toast has no such stand-in.
TEST_F(UICommonTest, MissingTemplateGivesAPlainBoxAndNoToast) {
  BundleManager::Instance().ResetForTests();  // no bundles any more
  engine::LogCapture log;
  // The toast is tried first, while events_ is still empty, so the next check proves that a failed
  // toast reports no event.
  EXPECT_EQ(UICommon::ShowToast("x"), nullptr);
  EXPECT_TRUE(events_.empty());
  bool pressed = false;
  MessageBox* box = UICommon::ShowMessageBox("x", "OK", [&](MessageBox* b) {
    pressed = true;
    b->Close();
  });
  ASSERT_NE(box, nullptr);
  // Only the log line depends on the build; the rest of the test holds with the client log
  // compiled out.
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("MessageBox.prefab"));
  EXPECT_EQ(box->text(), "x");
  EXPECT_EQ(box->ButtonLabels(), (std::vector<std::string>{"OK"}));
  ASSERT_EQ(UICommon::messageBoxes.size(), 1u);
  // The one event is the plain box being shown, so observers learn of it as they would of a
  // templated one.
  ASSERT_EQ(events_.size(), 1u);
  ASSERT_TRUE(box->PressButton(0));
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(UICommon::messageBoxes.empty());
}

TEST_F(UICommonTest, ATemplateWithoutTheComponentIsRefused) {
  // The prefab loads, but its single object has a name and no ToastUI component. That is a
  // different failure from a missing template.
  AddTemplate("ToastUI.prefab", {{"objects", {{{"id", 1}, {"name", "Empty"}}}}});
  // SetUp has booted already; booting again follows the newly added template.
  Boot();
  engine::LogCapture log;
  EXPECT_EQ(UICommon::ShowToast("x"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("carries no ToastUI"));
  // A refused toast must not leave its half-made copy in the scene, so the clone is looked for
  // after a frame has run.
  Frames(1);
  EXPECT_EQ(engine::GameObject::Find("Empty(Clone)"), nullptr);
}

}  // namespace
