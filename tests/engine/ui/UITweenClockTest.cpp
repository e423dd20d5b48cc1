/*
 * Drives tweens with frames of a fixed 0.25 seconds and checks where they stand, when they stop
 * and how often they report. Scale builds a tween from 1 to 2, so its scale reads as 1 plus the
 * factor, and its callback counts into finished. A tween's clock advances only inside Frames,
 * which makes each expected factor a matter of counting frames: with a duration of 1 second, four
 * frames are one full run.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UISprite.h"
#include "UITestScene.h"

namespace {

using engine::TweenScale;
using engine::Vector3;

class UITweenClock : public vtest::UITest {
 protected:
  void TearDown() override {
    // One test sets the global time scale to 0; without this, scaled clocks would stand still in
    // the tests after it.
    engine::Time::SetTimeScale(1);
    vtest::UITest::TearDown();
  }

  TweenScale* Scale(float duration, float delay = 0) {
    engine::GameObject* go = engine::GameObject::Create("Tweened");
    auto* tween = go->AddComponent<TweenScale>();
    tween->from = Vector3(1, 1, 1);
    tween->to = Vector3(2, 2, 2);
    tween->duration = duration;
    tween->delay = delay;
    // The callback writes to the fixture, so the tween must not finish after the fixture is gone.
    tween->onFinished.emplace_back([this] { ++finished; });
    return tween;
  }
  Vector3 ScaleOf(const TweenScale* tween) const { return tween->transform()->localScale(); }

  int finished = 0;
};

TEST_F(UITweenClock, RunsOverItsDurationThenStopsAndReportsOnce) {
  TweenScale* tween = Scale(1.0f);
  Frames(2, 0.25f);
  EXPECT_EQ(ScaleOf(tween), Vector3(1.5f, 1.5f, 1.5f));
  EXPECT_TRUE(tween->enabled());
  Frames(2, 0.25f);
  EXPECT_EQ(ScaleOf(tween), Vector3(2, 2, 2));
  EXPECT_FALSE(tween->enabled());
  EXPECT_EQ(finished, 1);
  // Frames after the end neither report again nor move the scale.
  Frames(3, 0.25f);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(ScaleOf(tween), Vector3(2, 2, 2));
}

TEST_F(UITweenClock, DelayHoldsTheStartAndCountsAgainWhenAStoppedTweenPlays) {
  TweenScale* tween = Scale(1.0f, 0.5f);
  // These two frames use up the delay of 0.5, so the factor has not moved yet; the next two bring
  // it to 0.5.
  Frames(2, 0.25f);
  EXPECT_FLOAT_EQ(tween->tweenFactor(), 0.0f);
  Frames(2, 0.25f);
  EXPECT_FLOAT_EQ(tween->tweenFactor(), 0.5f);
  Frames(2, 0.25f);
  ASSERT_EQ(finished, 1);

  // Backwards after its end, as a toast that shrinks away after a pause.
  tween->delay = 1.5f;
  tween->PlayReverse();
  // Six frames are the new delay of 1.5 seconds. The tween waits at its end value, factor 1, and
  // only then runs back.
  Frames(6, 0.25f);
  EXPECT_FLOAT_EQ(tween->tweenFactor(), 1.0f);
  Frames(2, 0.25f);
  EXPECT_FLOAT_EQ(tween->tweenFactor(), 0.5f);
  Frames(2, 0.25f);
  EXPECT_EQ(ScaleOf(tween), Vector3(1, 1, 1));
  EXPECT_EQ(finished, 2);
}

TEST_F(UITweenClock, PlayingWhileRunningTurnsAroundWithoutADelay) {
  TweenScale* tween = Scale(1.0f);
  Frames(2, 0.25f);
  // A delay counts only when a stopped tween starts. This one is running at 0.5, so the next frame
  // already takes it back to 0.25.
  tween->delay = 5.0f;
  tween->PlayReverse();
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(tween->tweenFactor(), 0.25f);
  tween->Toggle();
  EXPECT_EQ(tween->direction(), 1);
}

TEST_F(UITweenClock, FinishedCallbackMayPlayTheTweenAgain) {
  TweenScale* tween = Scale(0.5f);
  // Runs after the counting callback. The direction check lets it restart only the forward run;
  // otherwise the tween would never come to rest.
  tween->onFinished.emplace_back([tween] {
    if (tween->direction() > 0) tween->PlayReverse();
  });
  Frames(2, 0.25f);
  EXPECT_EQ(finished, 1);
  // Stopping at the end must not undo the restart made in the callback, so the tween is still
  // enabled.
  EXPECT_TRUE(tween->enabled());
  Frames(2, 0.25f);
  EXPECT_EQ(finished, 2);
  EXPECT_FALSE(tween->enabled());
  EXPECT_EQ(ScaleOf(tween), Vector3(1, 1, 1));
}

TEST_F(UITweenClock, ScaledTimeStopsWithTheTimeScaleUnlessIgnored) {
  TweenScale* ignoring = Scale(1.0f);
  TweenScale* scaled = Scale(1.0f);
  scaled->ignoreTimeScale = false;
  engine::Time::SetTimeScale(0);
  Frames(2, 0.25f);
  // Tweens ignore the time scale unless told otherwise, so this one has moved on by half a second.
  EXPECT_FLOAT_EQ(ignoring->tweenFactor(), 0.5f);
  EXPECT_FLOAT_EQ(scaled->tweenFactor(), 0.0f);
}

TEST_F(UITweenClock, LoopAndPingPongNeverFinish) {
  TweenScale* loop = Scale(1.0f);
  loop->style = engine::UITweener::Style::Loop;
  TweenScale* pingPong = Scale(1.0f);
  pingPong->style = engine::UITweener::Style::PingPong;
  // After 1.25 seconds the loop has wrapped to 0.25, while the ping-pong has turned at 1 and come
  // back to 0.75.
  Frames(5, 0.25f);
  EXPECT_FLOAT_EQ(loop->tweenFactor(), 0.25f);
  EXPECT_FLOAT_EQ(pingPong->tweenFactor(), 0.75f);
  EXPECT_EQ(pingPong->direction(), -1);
  EXPECT_EQ(finished, 0);
}

TEST_F(UITweenClock, AlphaAndPositionTweensDriveTheirTargets) {
  engine::UISprite* sprite = Add<engine::UISprite>("Faded", 0, 0, 10, 10);
  auto* alpha = sprite->gameObject()->AddComponent<engine::TweenAlpha>();
  alpha->from = 1;
  alpha->to = 0;
  auto* move = sprite->gameObject()->AddComponent<engine::TweenPosition>();
  move->from = Vector3(0, 0, 0);
  move->to = Vector3(100, 0, 0);
  move->method = engine::UITweener::Method::EaseInOut;
  Frames(2, 0.25f);
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.5f);
  // Ease in and out is symmetric, so half the time is still half the way.
  EXPECT_EQ(sprite->transform()->localPosition(), Vector3(50, 0, 0));
  Frames(1, 0.25f);
  // A linear move would stand at exactly 75 after three of four frames.
  EXPECT_GT(sprite->transform()->localPosition().x, 75.0f);  // eased: faster in the middle
  Frames(1, 0.25f);
  EXPECT_FALSE(sprite->isVisible());
  EXPECT_EQ(sprite->transform()->localPosition(), Vector3(100, 0, 0));
}

}  // namespace
