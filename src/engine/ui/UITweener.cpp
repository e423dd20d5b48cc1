/*
 * Moves a factor between 0 and 1 over time and hands its eased value to OnUpdate, which applies
 * it. Each Update first uses up the delay, then advances the factor and handles its ends by style.
 * Only the Once style finishes: it samples the end, disables the tween and runs onFinished. The
 * stored factor stays linear, and easing is applied only when sampling.
 */
#include "engine/ui/UITweener.h"

#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace engine {

UITweener::~UITweener() {
  if (current_ == this) current_ = nullptr;
}

void UITweener::SetTweenFactor(float factor) {
  factor_ = Mathf::Clamp01(factor);
  Sample(factor_, false);
}

void UITweener::Play(bool forward) {
  // The factor is kept, so reversing midway goes back from where the tween stands. A tween that is
  // already enabled does not wait for its delay again.
  direction_ = forward ? 1 : -1;
  if (!enabled()) SetEnabled(true);  // the enable event restarts the delay
}

void UITweener::ResetToBeginning() {
  // The beginning depends on the direction: a tween playing backward starts at 1.
  factor_ = direction_ > 0 ? 0.0f : 1.0f;
  started_ = false;
  Sample(factor_, false);
}

void UITweener::Sample(float factor, bool isFinished) { OnUpdate(Ease(Mathf::Clamp01(factor)), isFinished); }

// The curves run from 0 at t = 0 to 1 at t = 1. At 0.5 EaseIn gives about 0.29, EaseOut about
// 0.71, and the other two 0.5.
float UITweener::Ease(float t) const {
  switch (method) {
    case Method::Linear: return t;
    case Method::EaseIn: return 1.0f - std::cos(t * Mathf::PI * 0.5f);
    case Method::EaseOut: return std::sin(t * Mathf::PI * 0.5f);
    case Method::EaseInOut: return 0.5f - 0.5f * std::cos(t * Mathf::PI);
  }
  return t;
}

void UITweener::OnEnable() { started_ = false; }

void UITweener::Update() {
  float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (!started_) {  // read here, so a delay set right after enabling still counts
    started_ = true;
    delayLeft_ = delay;
  }
  if (delayLeft_ > 0.0f) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0.0f) return;
    // With 0.01 of delay left and a frame of 0.03, delayLeft_ falls to -0.02 and the tween
    // advances by 0.02, so no time is lost.
    dt = -delayLeft_;  // what is left of this frame after the delay
    delayLeft_ = 0.0f;
  }

  bool finished = false;
  // Avoids dividing by zero. Once ends in this frame, while the other styles stay enabled and hold
  // the end value.
  if (duration <= 0.0f) {
    factor_ = direction_ > 0 ? 1.0f : 0.0f;
    finished = style == Style::Once;
  } else {
    factor_ += static_cast<float>(direction_) * dt / duration;
    switch (style) {
      case Style::Once:
        finished = direction_ > 0 ? factor_ >= 1.0f : factor_ <= 0.0f;
        break;
      case Style::Loop:
        // Keeps the overshoot: 1.25 becomes 0.25, and going backward -0.25 becomes 0.75.
        if (factor_ > 1.0f || factor_ < 0.0f) factor_ -= std::floor(factor_);
        break;
      case Style::PingPong:
        if (factor_ > 1.0f) {
          // Reflects the overshoot: 1.25 becomes 0.75 and the direction turns. At the lower end
          // -0.25 becomes 0.25.
          factor_ = 1.0f - (factor_ - std::floor(factor_));
          direction_ = -direction_;
        } else if (factor_ < 0.0f) {
          factor_ = -factor_;
          factor_ -= std::floor(factor_);
          direction_ = -direction_;
        }
        break;
    }
  }

  if (!finished) {
    Sample(factor_, false);
    return;
  }
  // Sample clamps its own argument, but the stored factor must also lose its overshoot, or a later
  // play in reverse would first have to work it off.
  factor_ = Mathf::Clamp01(factor_);
  Sample(factor_, true);
  // Stopped before the callbacks, so a callback may play the tween again.
  SetEnabled(false);
  // Restored afterwards, since a handler may itself set off another tween's callbacks.
  UITweener* previous = current_;
  current_ = this;
  UIEventDelegate::Execute(onFinished);
  current_ = previous;
}

void UITweener::ReadSavedFields(const SavedFields& fields) {
  const int s = fields.GetInt("style", static_cast<int>(style));
  // A number outside the enum keeps the current style, and likewise the method below.
  if (s >= 0 && s <= 2) style = static_cast<Style>(s);
  const int m = fields.GetInt("method", static_cast<int>(method));
  if (m >= 0 && m <= 3) method = static_cast<Method>(m);
  duration = fields.GetFloat("duration", duration);
  delay = fields.GetFloat("delay", delay);
  ignoreTimeScale = fields.GetBool("ignoreTimeScale", ignoreTimeScale);
  if (fields.Has("onFinished")) onFinished = UIEventDelegate::ReadList(fields, "onFinished");
}

}  // namespace engine
