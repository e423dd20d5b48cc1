/*
 * Captures the cameras below its own into a reduced texture, blurs it and draws the result before
 * its own camera renders. The capture is made once and reused until a texture is lost or new
 * cameras are collected. Instances on several cameras form a chain through previous_ and next_: a
 * newer one disables the one below and composes its picture from the whole chain. OnDestroy takes
 * an instance out and either wakes the one below or passes its cameras upwards.
 */
#include "visuals/PreBlurOnce.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "resources/ResManager.h"

namespace {

// The caller owns the result until it gives it back with ReleaseTemporary.
std::shared_ptr<engine::RenderTexture> TakeTemporary(int width, int height, int depth,
                                                     engine::RenderTextureFormat format) {
  auto texture = engine::RenderTexture::GetTemporary(width, height, depth, format);
  texture->SetFilterMode(engine::FilterMode::Bilinear);
  if (!texture->IsCreated()) texture->Create();
  return texture;
}

}  // namespace

void PreBlurOnce::Awake() {
  if (waterMask_ <= 0) {
    const int layer = engine::LayerMask::NameToLayer("Water");
    // Layer 4 gives mask 16. Masking with 31 keeps the shift in range even for a negative layer.
    waterMask_ = static_cast<int>(1u << (static_cast<unsigned>(layer) & 31u));
  }
}

std::vector<engine::Camera*> PreBlurOnce::CamerasByDepth() {
  std::vector<engine::Camera*> cameras = engine::Camera::allCameras();
  // A stable sort keeps cameras of equal depth in their listed order, so repeated calls agree on
  // which come before this one.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const engine::Camera* a, const engine::Camera* b) { return a->depth() - b->depth() < 0; });
  return cameras;
}

void PreBlurOnce::OnEnable() { AttachToPrevious(); }

void PreBlurOnce::AttachToPrevious() {
  if (!previous_) {
    const engine::Camera* own = GetComponent<engine::Camera>();
    PreBlurOnce* found = nullptr;
    for (engine::Camera* camera : CamerasByDepth()) {
      if (camera == own) break;
      // Later matches overwrite earlier ones, so the nearest instance below wins.
      if (PreBlurOnce* p = camera->GetComponent<PreBlurOnce>(); p != nullptr && p != this) found = p;
    }
    if (found != nullptr) {
      previous_ = found;
      found->next_ = this;
    }
  }
  // Runs on every enable, also when the link already exists, so that the lower instance does not
  // draw as well.
  if (PreBlurOnce* p = previous_.get()) p->SetEnabled(false);
}

// Only the blurred result goes. The scene texture stays because a newer instance may compose from
// it, and the missing result makes the next OnPreRender capture again.
void PreBlurOnce::OnDisable() {
  if (resultTexture_) engine::RenderTexture::ReleaseTemporary(resultTexture_);
  resultTexture_.reset();
}

void PreBlurOnce::CollectLowerCameras() {
  // The list is filled once; later calls return here until it is empty again.
  if (!lowerCameras_.empty()) return;
  const engine::Camera* own = GetComponent<engine::Camera>();
  for (engine::Camera* camera : CamerasByDepth()) {
    if (camera == own) break;
    // From now on these cameras draw only when RenderCamerasInto asks them to, which saves their
    // cost per frame.
    camera->SetEnabled(false);
    lowerCameras_.emplace_back(camera);
    captured_ = false;
  }
}

void PreBlurOnce::OnPreRender() {
  if (!resultTexture_ || !resultTexture_->IsCreated()) captured_ = false;
  CollectLowerCameras();
  if (!captured_) {
    captured_ = true;
    // The division is on whole numbers: a width of 1920 gives 7 and a blur size of 4.2. A width of
    // 640 gives 1.2, raised to 1.9, and from 2560 on the size stays at 6.
    blurSize = std::max(1.9f, std::min(static_cast<float>(engine::Screen::width() / 256) * 0.6f, 6.0f));
    if (!previous_) {
      RenderSceneTexture();
      BlurInto(sceneTexture_);
    } else {
      auto composed = TakeTemporary(Downsampled(engine::Screen::width()), Downsampled(engine::Screen::height()), 16,
                                    engine::RenderTextureFormat::Default);
      composed->DiscardContents();
      // The depth clear only matters on a device: the stand-in keeps no depth values, so the target
      // switch is all that is left of it.
      const std::shared_ptr<engine::RenderTexture> before = engine::RenderTexture::active();
      engine::RenderTexture::SetActive(composed);
      engine::RenderTexture::SetActive(before);
      ComposeChain(composed);
      BlurInto(composed);
      // The blur has its own texture, so the composed picture is no longer needed.
      engine::RenderTexture::ReleaseTemporary(composed);
    }
  }
  // Runs every frame, also when nothing was captured; a null target means the screen.
  if (resultTexture_) engine::Graphics::Blit(resultTexture_, nullptr, blurMaterial_, 0);
}

void PreBlurOnce::RenderSceneTexture() {
  bool isNew = false;
  if (!sceneTexture_) {
    sceneTexture_ = engine::RenderTexture::GetTemporary(Downsampled(engine::Screen::width()),
                                                        Downsampled(engine::Screen::height()), 16);
    sceneTexture_->SetFilterMode(engine::FilterMode::Bilinear);
    // A pooled texture may come back already created but with other content. The flag makes sure
    // it is still rendered into; only a texture this instance already held is reused as it is.
    isNew = true;
  }
  if (!sceneTexture_->IsCreated()) {
    sceneTexture_->Create();
  } else if (!isNew) {
    return;  // the capture is kept and reused
  }
  sceneTexture_->DiscardContents();
  RenderCamerasInto(sceneTexture_);
}

void PreBlurOnce::RenderCamerasInto(const std::shared_ptr<engine::RenderTexture>& texture) {
  CollectLowerCameras();
  const uint32_t water = static_cast<uint32_t>(waterMask_);
  for (const auto& ref : lowerCameras_) {
    engine::Camera* camera = ref.get();
    // A camera with a target of its own is skipped: it does not draw to the screen, and its target
    // would be lost below.
    if (camera == nullptr || camera->targetTexture()) continue;
    const uint32_t mask = camera->cullingMask();
    // With mask 22 and water 16 the camera renders with mask 6; the saved mask is put back
    // afterwards.
    if ((mask & water) == water) camera->SetCullingMask(mask & ~water);
    camera->SetTargetTexture(texture);
    camera->Render();
    // A callback of that render may have destroyed the camera.
    if (engine::Camera* still = ref.get()) {
      still->SetTargetTexture(nullptr);
      still->SetCullingMask(mask);
    }
  }
}

// Recurses to the lowest instance first, which copies its scene capture into the texture. Each
// newer one then draws its cameras on top on the way back, so for a chain A, B, C the order is A's
// capture, B's cameras, C's cameras.
void PreBlurOnce::ComposeChain(const std::shared_ptr<engine::RenderTexture>& texture) {
  if (PreBlurOnce* p = previous_.get()) {
    p->ComposeChain(texture);
    RenderCamerasInto(texture);
  } else {
    RenderSceneTexture();
    engine::Graphics::Blit(sceneTexture_, texture);
  }
}

void PreBlurOnce::BlurInto(const std::shared_ptr<engine::RenderTexture>& source) {
  if (!source) return;
  if (!blurMaterial_) {
    blurMaterial_ = std::make_shared<engine::Material>(ResManager::GetShader("Custom/BlurOnce"));
    blurMaterial_->SetHideFlags(engine::HideFlags::DontSave);
    blurMaterial_->SetFloat("_Light", 0.6f);
  }
  const int w = source->width();
  const int h = source->height();
  if (!resultTexture_) resultTexture_ = TakeTemporary(w, h, 0, source->format());
  auto work = TakeTemporary(w, h, 0, source->format());
  // A downsample of 2 gives 0.25. With a blur size of 4.2 the parameter is 1.45 in the first pass,
  // then 1.85 and 2.85 in the two rounds.
  const float x = 1.0f / std::pow(2.0f, static_cast<float>(std::clamp(downsample, 0, kMaxDownsample)));
  blurMaterial_->SetFloat("_Parameter", x * blurSize + 0.4f);
  resultTexture_->DiscardContents();
  engine::Graphics::Blit(source, resultTexture_, blurMaterial_, 1);
  // Each round goes to the work texture and back, so no blit reads the texture it writes and the
  // picture ends in resultTexture_.
  for (int i = 0; i < 2; ++i) {
    blurMaterial_->SetFloat("_Parameter", static_cast<float>(i) + 0.8f + x * blurSize);
    work->DiscardContents();
    engine::Graphics::Blit(resultTexture_, work, blurMaterial_, 2);
    resultTexture_->DiscardContents();
    engine::Graphics::Blit(work, resultTexture_, blurMaterial_, 1);
  }
  engine::RenderTexture::ReleaseTemporary(work);
}

void PreBlurOnce::OnDestroy() {
  if (blurMaterial_) engine::Object::Destroy(blurMaterial_.get());
  blurMaterial_.reset();
  if (sceneTexture_) engine::RenderTexture::ReleaseTemporary(sceneTexture_);
  sceneTexture_.reset();
  PreBlurOnce* up = next_.get();
  PreBlurOnce* down = previous_.get();
  // With nothing above, the captured cameras go back to drawing for themselves and the instance
  // below takes over.
  if (up == nullptr) {
    for (const auto& ref : lowerCameras_)
      if (engine::Camera* camera = ref.get()) camera->SetEnabled(true);
    lowerCameras_.clear();
    if (down != nullptr) {
      down->next_ = nullptr;
      down->SetEnabled(true);
    }
    return;
  }
  // The newer instance takes this one's cameras, ahead of its own and in their order.
  for (auto it = lowerCameras_.rbegin(); it != lowerCameras_.rend(); ++it) {
    if (!it->get()) continue;
    auto& theirs = up->lowerCameras_;
    // Walking backwards while inserting at the front keeps the order: a, b put before c gives b, c
    // and then a, b, c. They stay disabled, as the newer instance now renders them.
    if (std::find(theirs.begin(), theirs.end(), *it) == theirs.end()) theirs.insert(theirs.begin(), *it);
  }
  // Both neighbours are linked to each other, so ComposeChain no longer passes through this
  // instance.
  up->previous_ = down;
  if (down != nullptr) down->next_ = up;
}
