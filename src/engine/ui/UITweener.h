#pragma once
// Base of the tweens: moves a factor from 0 to 1 (or back) over `duration` seconds of the frame clock
// while enabled, and samples the subclass's value at each step. A tween that starts running (enabled,
// or played while stopped) first waits `delay` seconds. A single run disables the tween at its end
// and then runs onFinished.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/UIEventDelegate.h"

namespace engine {

class UITweener : public Behaviour {
 public:
  enum class Style : uint8_t { Once, Loop, PingPong };
  enum class Method : uint8_t { Linear, EaseIn, EaseOut, EaseInOut };

  UITweener() = default;
  ~UITweener() override;

  Style style = Style::Once;
  Method method = Method::Linear;
  float duration = 1.0f;
  float delay = 0.0f;
  // Runs on unscaled time (on by default, so a paused game still animates its UI).
  bool ignoreTimeScale = true;

  std::vector<UIEventDelegate> onFinished;
  // The tween whose onFinished list is running, or null.
  static UITweener* current() { return current_; }

  // 0 at the start value, 1 at the end value.
  float tweenFactor() const { return factor_; }
  void SetTweenFactor(float factor);
  // +1 playing forward, -1 backward.
  int direction() const { return direction_; }

  // Sets the direction and runs from the present factor; a stopped tween starts after its delay.
  void Play(bool forward);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // Plays the other way.
  void Toggle() { Play(direction_ < 0); }
  // Back to the start of the present direction (factor 0 forward, 1 backward); the delay starts over.
  void ResetToBeginning();
  // Applies the value at the factor (eased by method).
  void Sample(float factor, bool isFinished);

  void OnEnable() override;
  void Update() override;
  // Fields: "style" (0..2), "method" (0..3), "duration", "delay", "ignoreTimeScale", "onFinished".
  void ReadSavedFields(const SavedFields& fields) override;

 protected:
  // Applies the value at the eased factor.
  virtual void OnUpdate(float factor, bool isFinished) = 0;

 private:
  float Ease(float factor) const;

  float factor_ = 0.0f;
  int direction_ = 1;
  float delayLeft_ = 0.0f;
  bool started_ = false;  // the delay of this run has been taken
  static inline UITweener* current_ = nullptr;
};

}  // namespace engine
