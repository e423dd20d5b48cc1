#pragma once
// On an overlay camera: captures once what the cameras below it draw, blurs that, switches them off and
// draws the frozen blurred picture behind its own camera every frame. Overlays stack: each new one builds
// on the nearest lower one, and destroying the top one gives the cameras back.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraCallbacks.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

class PreBlurOnce : public engine::Behaviour, public engine::CameraCallbacks {
 public:
  // Capture and work textures are the screen size shifted right by this (0 to kMaxDownsample; the
  // textures use it held to that range).
  static constexpr int kMaxDownsample = 8;
  int downsample = 1;
  // Blur spread; recomputed from the screen width at every capture.
  float blurSize = 3.0f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPreRender() override;

  const std::vector<engine::Ref<engine::Camera>>& lowerCameras() const { return lowerCameras_; }
  PreBlurOnce* previous() const { return previous_.get(); }
  PreBlurOnce* next() const { return next_.get(); }
  bool captured() const { return captured_; }
  const std::shared_ptr<engine::RenderTexture>& resultTexture() const { return resultTexture_; }
  const std::shared_ptr<engine::RenderTexture>& sceneTexture() const { return sceneTexture_; }
  const std::shared_ptr<engine::Material>& blurMaterial() const { return blurMaterial_; }
  // Layer bit of "Water", left out of every capture.
  static int waterMask() { return waterMask_; }
  static void ResetWaterMask() { waterMask_ = 0; }

 private:
  // A screen side shifted right by the downsample, held to its range.
  int Downsampled(int side) const { return side >> std::clamp(downsample, 0, kMaxDownsample); }
  // Active cameras in ascending depth.
  static std::vector<engine::Camera*> CamerasByDepth();
  void AttachToPrevious();
  void CollectLowerCameras();
  void RenderSceneTexture();
  void RenderCamerasInto(const std::shared_ptr<engine::RenderTexture>& texture);
  void ComposeChain(const std::shared_ptr<engine::RenderTexture>& texture);
  void BlurInto(const std::shared_ptr<engine::RenderTexture>& source);

  std::vector<engine::Ref<engine::Camera>> lowerCameras_;
  std::shared_ptr<engine::Material> blurMaterial_;
  std::shared_ptr<engine::RenderTexture> sceneTexture_;
  engine::Ref<PreBlurOnce> next_;
  engine::Ref<PreBlurOnce> previous_;
  bool captured_ = false;
  std::shared_ptr<engine::RenderTexture> resultTexture_;

  static inline int waterMask_ = 0;
};
