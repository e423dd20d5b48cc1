#pragma once
// The renderer stand-in: in the camera phase of each frame it records, per enabled camera in depth order,
// the renderers that camera would draw (enabled, on an active object, layer in the culling mask), and
// uploads the meshes that changed since they were last drawn. Tests read the record.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Camera;
class Renderer;
class RenderTexture;

struct RecordedCamera {
  Ref<Camera> camera;
  std::shared_ptr<RenderTexture> target;
  std::vector<Ref<Renderer>> renderers;  // in creation order
};

class RenderRecorder {
 public:
  static RenderRecorder& Instance();

  // Records a frame now (the frame loop calls it in its camera phase once a camera was enabled).
  void RenderFrame();
  // Makes sure the frame loop calls RenderFrame; cameras call it when enabled.
  void EnsureHooked();

  // The last recorded frame: one entry per camera that drew, in depth order.
  std::span<const RecordedCamera> frame() const { return {frame_.data(), used_}; }
  const RecordedCamera* Find(const Camera* camera) const;
  bool WasDrawn(const Camera* camera, const Renderer* renderer) const;
  int64_t framesRecorded() const { return framesRecorded_; }

 private:
  RenderRecorder() = default;

  std::vector<RecordedCamera> frame_;
  size_t used_ = 0;
  std::vector<Camera*> cameras_;      // scratch, reused every frame
  std::vector<Renderer*> renderers_;  // scratch, reused every frame
  std::weak_ptr<int> hookToken_;      // expires when the frame loop drops the hook (engine reset)
  int64_t framesRecorded_ = 0;
};

}  // namespace engine
