/*
 * Checks the message box: its time format, countdown, closing by mask or button, and callbacks.
 * Open adds the template and boots the shell, so it comes before ShowMessageBox. The tests hold
 * the box through a Ref, which turns false once the box is gone, and look in
 * UICommon::messageBoxes to see whether it is still listed. Frames drives the countdown, while a
 * close takes effect without a frame.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UILabel.h"
#include "startup/MessageBox.h"
#include "startup/MessageBoxButton.h"
#include "startup/ShellComponentsFixture.h"
#include "startup/UICommon.h"

namespace {

using engine::Ref;

class MessageBoxTest : public vtest::ShellTest {
 protected:
  void Open(bool outSideClosed) {
    AddTemplate("MessageBox.prefab", MessageBoxTemplate(outSideClosed));
    Boot();
  }
};

TEST(MessageBoxFormat, TimeSpans) {
  // From 86400 seconds on, a day count and a dot come first: 90061 = 86400 + 3600 + 60 + 1 gives
  // "1.01:01:01".
  const std::pair<int, const char*> cases[] = {{3, "00:00:03"},       {59, "00:00:59"},    {60, "00:01:00"},
                                               {3661, "01:01:01"},    {86399, "23:59:59"}, {86400, "1.00:00:00"},
                                               {90061, "1.01:01:01"}, {0, "00:00:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(MessageBox::FormatTime(seconds), text) << seconds;
}

TEST_F(MessageBoxTest, CountdownShowsEachSecondThenHidesAndTheBoxStays) {
  Open(false);
  bool pressed = false;
  Ref<MessageBox> box = UICommon::ShowMessageBox(
      "wait", "OK", [&](MessageBox*) { pressed = true; }, std::nullopt, {}, false, 3);
  ASSERT_TRUE(box);
  engine::UILabel* timer = box->timerLabel.get();
  EXPECT_FALSE(timer->gameObject()->activeSelf()) << "the countdown starts before the box's first frame";

  // A quarter is exact in binary, so the summed times meet the whole seconds without rounding
  // error.
  const float dt = 0.25f;
  Frames(1, dt);  // t = 0.25: first frame
  EXPECT_TRUE(timer->gameObject()->activeSelf());
  EXPECT_EQ(timer->text(), "00:00:03");
  Frames(3, dt);  // t = 1.0
  EXPECT_EQ(timer->text(), "00:00:03");
  Frames(1, dt);  // t = 1.25: one second later
  EXPECT_EQ(timer->text(), "00:00:02");
  Frames(4, dt);
  EXPECT_EQ(timer->text(), "00:00:01");
  // Now t = 3.0, which is 2.75 s after the first frame, so the last second is still showing.
  Frames(3, dt);
  EXPECT_TRUE(timer->gameObject()->activeSelf());
  Frames(1, dt);  // three seconds after the first
  EXPECT_FALSE(timer->gameObject()->activeSelf());
  EXPECT_EQ(box->timerSeconds, 0);

  Frames(8, dt);
  EXPECT_TRUE(box) << "running out does not close the box";
  EXPECT_FALSE(pressed) << "nor press a button";
  EXPECT_EQ(UICommon::messageBoxes.size(), 1u);
}

TEST_F(MessageBoxTest, NoCountdownLeavesTheTimerHidden) {
  Open(false);
  Ref<MessageBox> box = UICommon::ShowMessageBox("t", "OK", {}, std::nullopt, {}, false, 0);
  Frames(3);
  EXPECT_FALSE(box->timerLabel->gameObject()->activeSelf());
}

TEST_F(MessageBoxTest, ClosingDuringTheCountdownEndsIt) {
  Open(false);
  Ref<MessageBox> box = UICommon::ShowMessageBox(
      "t", "OK", [](MessageBox* b) { b->Close(); }, std::nullopt, {}, false, 10);
  Frames(2, 0.5f);
  ASSERT_TRUE(box->PressButton(0));
  EXPECT_FALSE(box);
  // 30 * 0.5 = 15 s runs past the 10 s countdown, so a routine still alive would have reached its
  // end.
  Frames(30, 0.5f);  // the routine went with its box
  EXPECT_TRUE(UICommon::messageBoxes.empty());
}

TEST_F(MessageBoxTest, MaskClickDoesNothingWhenTheTemplateForbidsOutsideClosing) {
  Open(false);
  Ref<MessageBox> box = UICommon::ShowMessageBox("m", "OK", {});
  ASSERT_TRUE(engine::UICamera::ClickByName("Mask"));
  // Leaves a frame for a delayed close to show up.
  Frames(1);
  EXPECT_TRUE(box);
  EXPECT_EQ(UICommon::messageBoxes.size(), 1u);
}

TEST_F(MessageBoxTest, MaskClickClosesWhenTheTemplateAllowsIt) {
  Open(true);
  // The flag argument has no say: the template decides.
  Ref<MessageBox> box = UICommon::ShowMessageBox("m", "OK", {}, std::nullopt, {}, false);
  ASSERT_TRUE(engine::UICamera::ClickByName("Mask"));
  EXPECT_FALSE(box);
  EXPECT_TRUE(UICommon::messageBoxes.empty());
}

TEST_F(MessageBoxTest, AButtonWithoutCallbackDoesNothing) {
  Open(false);
  Ref<MessageBox> box = UICommon::ShowMessageBox("m", "OK", {});
  ASSERT_TRUE(engine::UICamera::ClickByName("Button1"));
  Frames(1);
  EXPECT_TRUE(box);
}

TEST_F(MessageBoxTest, ACallbackMayReplaceItsButtonsDataWhileItRuns) {
  Open(false);
  int first = 0;
  int second = 0;
  Ref<MessageBox> box = UICommon::ShowMessageBox("m", "Go", [&](MessageBox* b) {
    ++first;
    // This replaces the callback that is running at this moment, so the button must keep the old
    // one alive until it returns. The next press runs the new one, hence one call of each.
    b->button1->SetData("Again", [&](MessageBox*) { ++second; });
  });
  ASSERT_TRUE(box->PressButton(0));
  EXPECT_EQ(box->ButtonLabels(), std::vector<std::string>{"Again"});
  ASSERT_TRUE(box->PressButton(0));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
