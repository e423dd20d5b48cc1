#pragma once
// One baked animation: a mesh per frame, played at `_framePerSecond`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/render/Mesh.h"

class MeshAnimationFrames : public engine::Asset {
 public:
  VANTOR_ASSET_CLASS(MeshAnimationFrames, engine::Asset)

  uint32_t _id = 0;  // frame callbacks are keyed by it
  std::string _name;
  float _framePerSecond = 30.0f;
  std::vector<std::shared_ptr<engine::Mesh>> _frames;

  uint32_t AnimationID() const { return _id; }
  const std::string& AnimationName() const { return _name; }
  int Length() const { return static_cast<int>(_frames.size()); }
  // Null outside 0 .. Length - 1.
  std::shared_ptr<engine::Mesh> Item(int index) const;
  float PerFrameDuration() const { return 1.0f / _framePerSecond; }
  float Duration() const { return static_cast<float>(Length()) / _framePerSecond; }
};
