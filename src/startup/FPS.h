#pragma once
// The frame-rate component: notes when its first frame starts; it draws nothing.
#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"

namespace engine {
class Texture2D;
}

class FPS : public engine::Behaviour {
 public:
  FPS() = default;
  ~FPS() override = default;

  // Real time since start-up when the first frame started, and the frames counted since (none here).
  double startTime() const { return startTime_; }
  int frameCount() const { return frameCount_; }

  void Start() override;
  void OnDestroy() override;

 private:
  double startTime_ = 0.0;
  int frameCount_ = 0;
  std::shared_ptr<engine::Texture2D> texture_;
};
