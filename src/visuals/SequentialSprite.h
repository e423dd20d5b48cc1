#pragma once
// A world sprite that steps through a list of images at a frame rate: once, a number of passes or endlessly,
// forwards or backwards, optionally back and forth; a finite sequence calls its finish handler once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "visuals/MySprite.h"

class SequentialSprite : public MySprite {
 public:
  using FinishHandler = std::function<void()>;

  // Called once when a finite sequence ends, then cleared.
  FinishHandler finishHandler;

  // The frames by registry name (an unknown name leaves an empty frame); shows frame 0, not playing.
  void Initiate(const std::vector<std::string>& imageNames);
  // Replaces the frame list only (the frame index, progress and playing state stay).
  void SetFrames(std::vector<std::shared_ptr<ImageRes>> images);
  // Shows frame 0 of the current list; not playing; progress 0.
  void ResetToFirstFrame();
  void SetFrame(int32_t index);
  int32_t Frame() const { return frame; }
  // Plays from the current frame index with the pass count reset.
  void Play();
  // Play from a random frame.
  void RandomPlay();
  // Plays on unless finished.
  void Resume();
  void Pause();
  // Finished, without the finish handler.
  void Stop();

  float FrameDuration() const { return 1.0f / framesPerSecond; }
  void SetFrameDuration(float seconds) { framesPerSecond = 1.0f / seconds; }
  bool PingPong() const { return pingPong; }
  void SetPingPong(bool value) { pingPong = value; }
  bool Revert() const { return revert; }
  void SetRevert(bool value) { revert = value; }
  bool Loop() const { return totalCount == -1; }
  void SetLoop(bool value) { totalCount = value ? -1 : 1; }
  // Passes to play; -1 = endless.
  int32_t TotalCount() const { return totalCount; }
  void SetTotalCount(int32_t count) { totalCount = count; }
  bool IsAnimating() const { return isAnimating; }
  bool IsStoped() const { return passCount == totalCount; }
  float Progress() const { return progress; }
  int32_t PassCount() const { return passCount; }
  const std::vector<std::shared_ptr<ImageRes>>& Frames() const { return frames; }

  void Update() override;

 private:
  void ApplyFrame();
  void NextFrame();
  void OnSequenceEnd();

  bool isAnimating = false;
  int32_t frame = -1;
  float framesPerSecond = 10.0f;
  float progress = 0.0f;
  int32_t passCount = 0;
  bool revert = false;
  bool pingPong = false;
  int32_t totalCount = 1;
  std::vector<std::shared_ptr<ImageRes>> frames;
};
