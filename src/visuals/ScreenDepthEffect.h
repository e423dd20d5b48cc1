#pragma once
// Base of the depth-based full-screen effects: puts its camera in depth-texture mode and draws every
// rendered image through `mat` on one full-screen quad whose texture coordinate 1 carries, at each corner,
// the camera's view ray through that corner scaled to a forward component of 1, so the shader rebuilds a
// pixel's world position as camera position + linear eye depth x ray. Subclasses set `mat`'s properties
// and enable or disable the component; a subclass overriding Start or ReadSavedFields calls the base.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraCallbacks.h"
#include "engine/render/Material.h"

class ScreenDepthEffect : public engine::Behaviour, public engine::ImageEffect {
 public:
  // The effect material (scene field "mat").
  std::shared_ptr<engine::Material> mat;

  // Takes the camera of this object and caches its field of view, near distance and aspect.
  void Start() override;
  void OnRenderImage(const std::shared_ptr<engine::RenderTexture>& source,
                     const std::shared_ptr<engine::RenderTexture>& destination) override;
  void ReadSavedFields(const engine::SavedFields& fields) override;

  // The rays of the last image: bottom-left, bottom-right, top-right, top-left (the quad's vertex order).
  const engine::Vector3* LastRays() const { return rays_; }
  float HalfHeight() const { return halfHeight; }

 protected:
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::Transform> cameraTransform;
  float fieldOfView = 0.0f;
  float nearClip = 0.0f;
  float aspect = 0.0f;
  float halfHeight = 0.0f;

 private:
  engine::Vector3 rays_[4];
};
