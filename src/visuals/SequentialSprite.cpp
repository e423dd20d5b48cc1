#include "visuals/SequentialSprite.h"

#include <cmath>

#include "engine/core/Time.h"
#include "foundation/MathUtils.h"
#include "resources/ImageRes.h"

void SequentialSprite::Initiate(const std::vector<std::string>& imageNames) {
  frames = ImageRes::Get(imageNames);
  ResetToFirstFrame();
}

void SequentialSprite::SetFrames(std::vector<std::shared_ptr<ImageRes>> images) { frames = std::move(images); }

void SequentialSprite::ResetToFirstFrame() {
  // Also when the index is 0 already: the list may be a new one.
  frame = 0;
  ApplyFrame();
  isAnimating = false;
  progress = 0.0f;
}

void SequentialSprite::SetFrame(int32_t index) {
  if (index == frame) return;
  frame = index;
  ApplyFrame();
}

void SequentialSprite::Play() {
  progress = 0.0f;
  passCount = 0;
  revert = false;
  isAnimating = true;
}

void SequentialSprite::RandomPlay() {
  SetFrame(MathUtils::Random(0, static_cast<int32_t>(frames.size())));
  Play();
}

void SequentialSprite::Resume() {
  if (passCount != totalCount) isAnimating = true;
}

void SequentialSprite::Pause() { isAnimating = false; }

void SequentialSprite::Stop() {
  isAnimating = false;
  passCount = totalCount;
}

void SequentialSprite::ApplyFrame() {
  if (frame < 0 || frame >= static_cast<int32_t>(frames.size())) return;
  SetRes(frames[static_cast<size_t>(frame)]);
}

void SequentialSprite::Update() {
  MySprite::Update();
  if (!isAnimating) return;
  progress += engine::Time::deltaTime() * framesPerSecond;
  // A frame duration of 0 makes the rate infinite: a step in every engine frame.
  if (!(progress < 1.0f)) {
    // One step per engine frame however far behind the sequence is.
    progress = std::isfinite(progress) ? progress - std::trunc(progress) : 0.0f;
    NextFrame();
  }
}

void SequentialSprite::NextFrame() {
  bool ended;
  if (revert) {
    --frame;
    ended = frame < 0;
  } else {
    ++frame;
    ended = frame >= static_cast<int32_t>(frames.size());
  }
  if (ended) OnSequenceEnd();
  if (isAnimating) ApplyFrame();
}

void SequentialSprite::OnSequenceEnd() {
  ++passCount;
  if (totalCount == -1 || passCount < totalCount) {
    if (pingPong) revert = !revert;
    frame = revert ? static_cast<int32_t>(frames.size()) - 1 : 0;
    return;
  }
  passCount = totalCount;
  isAnimating = false;
  if (finishHandler) {
    // Called through a copy: the handler may replace the field while it runs; it is cleared afterwards.
    FinishHandler handler = finishHandler;
    handler();
    finishHandler = nullptr;
  }
}
