#pragma once
// Water distortion: whenever a camera is about to draw the water object, a hidden camera renders that
// camera's view into a colour and a depth texture, published as "_GrabTexture" and "_CameraDepthTexture".
#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraCallbacks.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

class Water_DistortionAndBloom : public engine::Behaviour, public engine::RenderObjectCallbacks {
 public:
  float RenderTextureResolutoinFactor = 0.5f;
  // The water should lie on a layer left out here, so the hidden camera does not draw it again.
  uint32_t CullingMask = ~(1u << 4);

  const std::shared_ptr<engine::RenderTexture>& colorTexture() const { return colorTexture_; }
  const std::shared_ptr<engine::RenderTexture>& depthTexture() const { return depthTexture_; }
  engine::Camera* auxCamera() const { return auxCamera_.get(); }
  engine::GameObject* auxObject() const { return auxObject_.get(); }

  // A new material of the shader that is not saved with the scene; none for a missing or unsupported one.
  static std::shared_ptr<engine::Material> CheckShaderAndCreateMaterial(const std::shared_ptr<engine::Shader>& shader);

  void Start() override;
  void OnEnable() override;
  void OnWillRenderObject() override;
  void OnDisable() override;
  // Fields "RenderTextureResolutoinFactor", "CullingMask".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  void CreateGrabTextures();
  // The keywords, the two textures and their scale as global shader values.
  void PublishGrabTextures();
  void RenderGrabCamera();

  std::shared_ptr<engine::RenderTexture> colorTexture_;
  std::shared_ptr<engine::RenderTexture> depthTexture_;
  engine::Ref<engine::Camera> auxCamera_;
  engine::Ref<engine::GameObject> auxObject_;
};
