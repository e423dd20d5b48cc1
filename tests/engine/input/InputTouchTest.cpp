/*
 * Feeds finger events and checks the touches that Input reports frame by frame: their phase,
 * order, movement, timing and tap count. The feed only queues, so each step is followed by Frame()
 * before reading. Touches() turns a frame's touches into one string to compare, and Tap() plays a
 * whole tap through two frames. Times in the checks are multiples of the fixture's 0.1 s frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/LogCapture.h"
#include "InputTestSupport.h"

using namespace engine;

namespace {

class InputTouches : public vtest::InputTest {
 protected:
  // "id:phase" for every touch of this frame, in order.
  static std::string Touches() {
    // Indexed by the numeric value of the phase, so the order here must match the order of the
    // enum.
    static const char* kPhase[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    std::string out;
    for (int i = 0; i < Input::touchCount(); ++i) {
      const Touch t = Input::GetTouch(i);
      if (!out.empty()) out += ' ';
      out += std::to_string(t.fingerId) + ":" + kPhase[static_cast<int>(t.phase)];
    }
    return out;
  }
  // A whole tap of finger 0 at p, ending in the frame after it began; then waits `gapFrames` frames.
  static int Tap(Vector2 p, int gapFrames = 0) {
    InputFeed::TouchBegin(0, p);
    Frame();
    // Read while the touch is in its first frame, then compared with the value in its last one.
    // After one more frame the touch is gone and index 0 no longer refers to it.
    const int taps = Input::GetTouch(0).tapCount;
    InputFeed::TouchEnd(0, p);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).tapCount, taps) << "the count holds for the life of the touch";
    for (int i = 0; i < gapFrames; ++i) Frame();
    return taps;
  }
};

TEST_F(InputTouches, PhasesProgressAcrossFramesAndAnEndedTouchGoesTheFrameAfter) {
  InputFeed::TouchBegin(4, {100, 200});
  EXPECT_EQ(Input::touchCount(), 0) << "fed input waits for the next frame";
  Frame();
  EXPECT_EQ(Touches(), "4:Began");
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.position, Vector2(100, 200));
  EXPECT_EQ(t.deltaPosition, Vector2::zero);
  EXPECT_EQ(t.tapCount, 1);

  Frame();
  EXPECT_EQ(Touches(), "4:Stationary");

  InputFeed::TouchMove(4, {110, 200});
  InputFeed::TouchMove(4, {130, 190});
  Frame();
  EXPECT_EQ(Touches(), "4:Moved");
  t = Input::GetTouch(0);
  EXPECT_EQ(t.position, Vector2(130, 190));
  // Measured from the position of the previous frame: 100 to 130 and 200 to 190. The intermediate
  // point (110, 200) leaves no trace.
  EXPECT_EQ(t.deltaPosition, Vector2(30, -10)) << "moves within a frame add up";
  // The touch began, stood still for one frame and then moved, so two frames passed since its last
  // change. The stationary frame does not restart the clock.
  EXPECT_NEAR(t.deltaTime, 2 * kFrame, 1e-4f) << "time since the touch last changed";

  InputFeed::TouchMove(4, {130, 190});  // no movement: nothing to report
  Frame();
  EXPECT_EQ(Touches(), "4:Stationary");
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::zero);

  InputFeed::TouchEnd(4, {135, 190});
  Frame();
  EXPECT_EQ(Touches(), "4:Ended");
  t = Input::GetTouch(0);
  EXPECT_EQ(t.position, Vector2(135, 190));
  // The lift carries its own position, so the ended touch still reports the last movement, 130 to
  // 135.
  EXPECT_EQ(t.deltaPosition, Vector2(5, 0));
  EXPECT_NEAR(t.deltaTime, 2 * kFrame, 1e-4f);

  Frame();
  EXPECT_EQ(Touches(), "");
}

TEST_F(InputTouches, ATouchFedWholeInOneFrameStillShowsEveryPhase) {
  // A quick tap that began, moved and lifted between two frames.
  InputFeed::TouchBegin(1, {10, 10});
  // The move gets no frame of its own. It is folded into the end, whose delta covers the whole way
  // from 10 to 14.
  InputFeed::TouchMove(1, {12, 10});
  InputFeed::TouchEnd(1, {14, 10});
  Frame();
  EXPECT_EQ(Touches(), "1:Began");
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 10)) << "the press point is where the finger went down";
  Frame();
  EXPECT_EQ(Touches(), "1:Ended");
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(14, 10));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(4, 0));
  Frame();
  EXPECT_EQ(Touches(), "");

  // The same finger lifting and going down again in one frame: the new touch begins after the old one went.
  InputFeed::TouchBegin(1, {50, 50});
  Frame();
  InputFeed::TouchEnd(1, {50, 50});
  InputFeed::TouchBegin(1, {60, 60});
  Frame();
  EXPECT_EQ(Touches(), "1:Ended");
  Frame();
  EXPECT_EQ(Touches(), "1:Began");
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(60, 60));
}

TEST_F(InputTouches, SeveralFingersKeepTheirOrderAndCancelEndsATouch) {
  InputFeed::TouchBegin(3, {0, 0});
  InputFeed::TouchBegin(7, {50, 0});
  Frame();
  InputFeed::TouchBegin(5, {90, 0});
  InputFeed::TouchMove(7, {55, 0});
  Frame();
  // Order follows when the fingers went down, not their ids: 5 comes after 7 because it arrived
  // later.
  EXPECT_EQ(Touches(), "3:Stationary 7:Moved 5:Began");
  InputFeed::TouchEnd(3, {0, 0});
  InputFeed::TouchCancel(5, {90, 0});
  Frame();
  EXPECT_EQ(Touches(), "3:Ended 7:Stationary 5:Canceled");
  Frame();
  EXPECT_EQ(Touches(), "7:Stationary");
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(55, 0));
}

TEST_F(InputTouches, TapCountCountsQuickTapsAtOnePlace) {
  // 0.1 s frames: a tap's end and the next begin are a frame or more apart.
  EXPECT_EQ(Tap({100, 100}), 1);
  // About 11 pixels from the first tap, and begun one frame after that tap ended.
  EXPECT_EQ(Tap({110, 95}), 2) << "quick and within 40 pixels";
  // The three idle frames put the next begin four frames after this tap's end, 0.4 s, which breaks
  // the chain.
  EXPECT_EQ(Tap({100, 100}, 3), 3);
  EXPECT_EQ(Tap({100, 100}), 1) << "more than 0.3 s after the last tap";
  EXPECT_EQ(Tap({200, 100}), 1) << "too far from the last tap";

  // A drag is no tap: the touch after it counts from 1.
  InputFeed::TouchBegin(0, {300, 300});
  Frame();
  // The finger strays 100 pixels and returns to its starting point before lifting. Comparing only
  // the start and the end would take this for a tap.
  InputFeed::TouchMove(0, {400, 300});
  Frame();
  InputFeed::TouchEnd(0, {300, 300});
  Frame();
  EXPECT_EQ(Tap({300, 300}), 1);

  // A cancelled touch is no tap either.
  EXPECT_EQ(Tap({500, 500}), 1);
  InputFeed::TouchBegin(0, {500, 500});
  Frame();
  // The count is given when the touch begins, before it is known how the touch will end. The
  // cancel then breaks the chain, so the next tap is 1 and not 3.
  EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
  InputFeed::TouchCancel(0, {500, 500});
  Frame();
  EXPECT_EQ(Tap({500, 500}), 1);
}

TEST_F(InputTouches, WithMultiTouchOffASecondFingerIsIgnoredUntilItLifts) {
  Input::SetMultiTouchEnabled(false);
  InputFeed::TouchBegin(0, {0, 0});
  InputFeed::TouchBegin(1, {10, 0});
  Frame();
  InputFeed::TouchMove(1, {20, 0});
  Frame();
  EXPECT_EQ(Touches(), "0:Stationary");
  // Lifting the first finger does not promote the second, which stays ignored until its own end
  // has passed. Only a fresh begin makes it a touch.
  InputFeed::TouchEnd(0, {0, 0});
  Frame();
  InputFeed::TouchEnd(1, {20, 0});
  Frame();
  EXPECT_EQ(Touches(), "") << "the ignored finger's end is dropped quietly";
  InputFeed::TouchBegin(1, {30, 0});
  Frame();
  EXPECT_EQ(Touches(), "1:Began");
}

TEST_F(InputTouches, BadFeedsAreLoggedAndDropped) {
  LogCapture log;
  InputFeed::TouchMove(9, {1, 1});
  InputFeed::TouchEnd(9, {1, 1});
  Frame();
  EXPECT_EQ(log.Count("no touch of finger 9"), 2u);
  EXPECT_EQ(Touches(), "");

  InputFeed::TouchBegin(2, {1, 1});
  Frame();
  InputFeed::TouchBegin(2, {5, 5});
  Frame();
  EXPECT_EQ(log.Count("finger 2 went down twice"), 1u);
  EXPECT_EQ(Touches(), "2:Stationary");
  // The second press is dropped whole: the touch keeps its first position and does not begin
  // again.
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(1, 1));

  // One touch exists, so index 1 is just past the end. The answer is a placeholder with finger id
  // -1 plus a log entry.
  const Touch none = Input::GetTouch(1);
  EXPECT_EQ(none.fingerId, -1);
  EXPECT_EQ(log.Count("Input.GetTouch: index 1 out of range (1 touches)"), 1u);
}

}  // namespace
