#pragma once
// Helper statics of the UI toolkit: the camera that draws a layer, and a camera's view corners.
#include <array>

#include "engine/math/Vector3.h"

namespace engine {

class Camera;

class UITools {
 public:
  // The camera of the first UI camera that draws the layer; failing that, the first enabled camera
  // whose culling mask holds it; null for none or a layer outside 0..31.
  static Camera* FindCameraForLayer(int layer);

  // The world-space corners of the camera's view halfway between its near and far planes:
  // bottom-left, top-left, top-right, bottom-right.
  static std::array<Vector3, 4> GetWorldCorners(const Camera& camera);
};

}  // namespace engine
