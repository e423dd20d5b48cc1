/*
 * Freezes the picture of the cameras below its own and replays it through a material.
 * DisableCameras starts a transition by filling disabledCameras, and that list also serves as the
 * "in transition" flag until EnableCameras empties it. In between, the own camera's after-render
 * callback draws the snapshot, filling it first whenever captured is false.
 */
#include "startup/Transition.h"

#include <algorithm>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"

// The camera and the amount are set before the base class runs its Awake, so code started from
// there finds them ready.
void Transition::Awake() {
  ownCamera = GetComponent<engine::Camera>();
  if (waterLayerMask == 0) {
    const int water = engine::LayerMask::NameToLayer("Water");
    // A layer index of 4, for example, gives the mask 16. Without such a layer the mask stays 0
    // and the snapshot hides nothing.
    if (water >= 0) waterLayerMask = 1u << water;
  }
  SetAmount(0.0f);
  LuaBehaviour::Awake();
}

void Transition::SetAmount(float value) {
  amount = value;
  if (material != nullptr) material->SetFloat(kAmountProperty, value);
}

// A second call during a transition only makes sure the own camera is on; the list is kept, since
// the cameras in it are already off and could not be found again.
void Transition::DisableCameras() {
  if (disabledCameras.empty()) {
    // A copy: switching cameras off changes the engine's list. The own camera is walked too while it is
    // off (as it is between transitions), so the cameras above it stay on.
    std::vector<engine::Camera*> cameras = engine::Camera::allCameras();
    engine::Camera* own = ownCamera.get();
    if (own != nullptr && std::find(cameras.begin(), cameras.end(), own) == cameras.end()) cameras.push_back(own);
    // Orders by depth so that the loop can stop at the own camera: with depths 0, 5, 10 (own) and
    // 100, the first two go off and the last stays on. The stable sort keeps cameras of equal
    // depth in their listed order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const engine::Camera* a, const engine::Camera* b) { return a->depth() < b->depth(); });
    for (engine::Camera* camera : cameras) {
      if (camera == own) break;
      camera->SetEnabled(false);
      disabledCameras.emplace_back(camera);
      captured = false;
    }
  }
  if (engine::Camera* own = ownCamera.get()) own->SetEnabled(true);
}

void Transition::EnableCameras() {
  if (disabledCameras.empty()) return;
  for (const engine::Ref<engine::Camera>& ref : disabledCameras) {
    // A camera destroyed during the transition resolves to null and is skipped.
    if (engine::Camera* camera = ref.get()) camera->SetEnabled(true);
  }
  disabledCameras.clear();
  if (engine::Camera* own = ownCamera.get()) own->SetEnabled(false);
}

void Transition::OnPostRender() {
  if (material == nullptr) return;
  if (snapshot == nullptr) {
    snapshot =
        engine::RenderTexture::GetTemporary(engine::Screen::width(), engine::Screen::height(), kSnapshotDepthBits);
    snapshot->SetFilterMode(engine::FilterMode::Bilinear);
    captured = false;
  }
  // A render texture can lose its contents while the object lives on. It is then created again and
  // the picture captured anew.
  if (!snapshot->IsCreated()) {
    snapshot->Create();
    captured = false;
  }
  if (!captured) {
    captured = true;
    RenderSnapshot();
  }
  // The capture renders restored the own camera's target as the active one.
  engine::Graphics::Blit(snapshot, engine::RenderTexture::active(), material);
}

// Renders the switched-off cameras by hand, in the list's ascending depth order, so that higher
// cameras draw over lower ones as on screen.
void Transition::RenderSnapshot() {
  DisableCameras();
  for (const engine::Ref<engine::Camera>& ref : disabledCameras) {
    engine::Camera* camera = ref.get();
    if (camera == nullptr || camera->targetTexture() != nullptr) continue;  // draws to a texture of its own
    const uint32_t mask = camera->cullingMask();
    // Read before the snapshot becomes the target, because SetTargetBuffers needs it below to put
    // the camera's own depth target back.
    const std::shared_ptr<engine::RenderTexture> depthTarget = camera->depthTarget();
    camera->SetCullingMask(mask & ~waterLayerMask);
    camera->SetTargetTexture(snapshot);
    camera->Render();
    camera->SetTargetBuffers(nullptr, depthTarget);
    camera->SetCullingMask(mask);
  }
}

void Transition::OnDisable() {
  if (snapshot != nullptr) {
    engine::RenderTexture::ReleaseTemporary(snapshot);
    snapshot = nullptr;
  }
  LuaBehaviour::OnDisable();
}

// Without this, cameras switched off by an unfinished transition would stay off after its
// component is gone.
void Transition::OnDestroy() {
  EnableCameras();
  LuaBehaviour::OnDestroy();
}

void Transition::ReadSavedFields(const engine::SavedFields& fields) {
  LuaBehaviour::ReadSavedFields(fields);
  material = fields.GetAsset<engine::Material>("material");
}
