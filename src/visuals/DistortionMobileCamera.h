#pragma once
// Keeps an auxiliary camera under the main camera that renders its view into a texture published to every
// shader as "_GrabTextureMobile" (distortion shaders on mobile devices).
#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

class DistortionMobileCamera : public engine::Behaviour {
 public:
  float TextureScale = 1.0f;
  engine::RenderTextureFormat RenderTextureFormat = engine::RenderTextureFormat::Default;
  engine::FilterMode FilterMode = engine::FilterMode::Bilinear;
  uint32_t CullingMask = ~(1u << 4);
  engine::RenderingPath RenderingPath = engine::RenderingPath::UsePlayerSettings;

  engine::Camera* auxCamera() const { return auxCamera_.get(); }
  engine::GameObject* auxObject() const { return auxObject_.get(); }
  const std::shared_ptr<engine::RenderTexture>& grabTexture() const { return grabTexture_; }

  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  // Fields "TextureScale", "RenderTextureFormat", "FilterMode", "CullingMask", "RenderingPath".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  engine::Routine Initialize();
  void CreateGrabTexture();
  void ReleaseResources();
  void Restart();

  engine::Ref<engine::Camera> mainCamera_;
  std::shared_ptr<engine::RenderTexture> grabTexture_;
  engine::Ref<engine::Camera> auxCamera_;
  engine::Ref<engine::GameObject> auxObject_;
  engine::RoutineHandle setup_;
};
