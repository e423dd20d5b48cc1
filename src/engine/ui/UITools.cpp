/*
 * Looks up the camera for a layer, asking the UI cameras before the general list, and computes the
 * corners of a camera's view.
 */
#include "engine/ui/UITools.h"

#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"

namespace engine {

Camera* UITools::FindCameraForLayer(int layer) {
  // Checked before the mask test below, where the layer is used as a shift count.
  if (layer < 0 || layer >= 32) return nullptr;
  if (UICamera* ui = UICamera::FindCameraForLayer(layer)) return ui->cachedCamera();
  // When several cameras draw the layer, the order of this list decides.
  for (Camera* camera : Camera::allCameras()) {
    if (camera->isActiveAndEnabled() && ((camera->cullingMask() >> layer) & 1u) != 0) return camera;
  }
  return nullptr;
}

std::array<Vector3, 4> UITools::GetWorldCorners(const Camera& camera) {
  // The distance matters because a perspective view widens with depth; planes at 1 and 101 give
  // 51.
  const float depth = Mathf::Lerp(camera.nearClipPlane(), camera.farClipPlane(), 0.5f);
  return {
      camera.ViewportToWorldPoint(Vector3(0.0f, 0.0f, depth)), camera.ViewportToWorldPoint(Vector3(0.0f, 1.0f, depth)),
      camera.ViewportToWorldPoint(Vector3(1.0f, 1.0f, depth)), camera.ViewportToWorldPoint(Vector3(1.0f, 0.0f, depth))};
}

}  // namespace engine
