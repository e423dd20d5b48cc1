#pragma once
// A screen transition on a camera's object: switches the cameras below it off, captures the picture they
// made once into a snapshot and then draws that snapshot through its material every frame, so a script
// can animate the material's "_Amount" over a frozen picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraCallbacks.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "script_host/LuaBehaviour.h"

class Transition : public LuaBehaviour, public engine::CameraCallbacks {
 public:
  static constexpr const char* kAmountProperty = "_Amount";
  static constexpr int kSnapshotDepthBits = 16;

  // The bit of the layer "Water", which never shows in the snapshot; set by the first transition.
  static inline uint32_t waterLayerMask = 0;

  Transition() = default;
  ~Transition() override = default;

  // The transition material (a shader with the float "_Amount").
  std::shared_ptr<engine::Material> material;
  engine::Ref<engine::Camera> ownCamera;
  std::vector<engine::Ref<engine::Camera>> disabledCameras;
  // A temporary render texture while the component is enabled and has rendered.
  std::shared_ptr<engine::RenderTexture> snapshot;
  bool captured = false;

  float Amount() const { return amount; }
  // Also sets the material's "_Amount".
  void SetAmount(float value);

  // Once per transition: the cameras below the own camera (by depth) off and listed, the own camera on.
  void DisableCameras();
  // The listed cameras on again, the list emptied, the own camera off.
  void EnableCameras();

  // The own camera's after-render callback: captures the snapshot the first time, then draws it through
  // the material where that camera draws.
  void OnPostRender() override;

  void Awake() override;
  // Releases the snapshot, then forwards "OnDisable".
  void OnDisable() override;
  // Turns the listed cameras on again, then forwards "OnDestroy".
  void OnDestroy() override;
  // Fields of LuaBehaviour and "material" (material reference).
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  void RenderSnapshot();

  float amount = 0.0f;
};
