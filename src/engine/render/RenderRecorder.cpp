#include "engine/render/RenderRecorder.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

RenderRecorder& RenderRecorder::Instance() {
  static auto* recorder = new RenderRecorder();
  return *recorder;
}

void RenderRecorder::EnsureHooked() {
  if (!hookToken_.expired()) return;
  auto token = std::make_shared<int>(0);
  hookToken_ = token;
  Engine::Instance().AddHook(FramePhase::Camera, [token] { RenderRecorder::Instance().RenderFrame(); });
}

void RenderRecorder::RenderFrame() {
  cameras_.clear();
  for (Camera* c : Camera::allCameras()) {
    if (c->isActiveAndEnabled()) cameras_.push_back(c);
  }
  // Insertion sort: stable, allocation-free, and there are only a few cameras.
  for (size_t i = 1; i < cameras_.size(); ++i) {
    Camera* c = cameras_[i];
    size_t j = i;
    while (j > 0 && cameras_[j - 1]->depth() > c->depth()) {
      cameras_[j] = cameras_[j - 1];
      --j;
    }
    cameras_[j] = c;
  }

  renderers_.clear();
  for (Renderer* r : Renderer::All()) {
    if (r->isDrawn()) renderers_.push_back(r);
  }
  std::sort(renderers_.begin(), renderers_.end(),
            [](const Renderer* a, const Renderer* b) { return a->GetInstanceID() < b->GetInstanceID(); });

  if (frame_.size() < cameras_.size()) frame_.resize(cameras_.size());
  used_ = cameras_.size();
  for (size_t i = 0; i < cameras_.size(); ++i) {
    Camera* camera = cameras_[i];
    RecordedCamera& rec = frame_[i];
    rec.camera = camera;
    rec.target = camera->targetTexture();
    rec.renderers.clear();
    const uint32_t mask = camera->cullingMask();
    for (Renderer* r : renderers_) {
      if ((mask >> r->gameObject()->layer()) & 1u) {
        rec.renderers.emplace_back(r);
        // A changed mesh goes to the device once, when it is first drawn after the change.
        std::shared_ptr<Mesh> mesh;
        if (dynamic_cast<MeshRenderer*>(r) != nullptr) {
          if (MeshFilter* mf = r->GetComponent<MeshFilter>()) mesh = mf->sharedMesh();
        } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
          mesh = sr->sharedMesh();
        }
        if (mesh != nullptr && mesh->changedSinceUpload()) mesh->UploadMeshData();
      }
    }
  }
  // Entries past the cameras of this frame keep their buffers but are not part of the record.
  for (size_t i = used_; i < frame_.size(); ++i) {
    frame_[i].camera.Reset();
    frame_[i].target.reset();
  }
  ++framesRecorded_;
}

const RecordedCamera* RenderRecorder::Find(const Camera* camera) const {
  for (size_t i = 0; i < used_; ++i) {
    if (frame_[i].camera.get() == camera) return &frame_[i];
  }
  return nullptr;
}

bool RenderRecorder::WasDrawn(const Camera* camera, const Renderer* renderer) const {
  const RecordedCamera* rec = Find(camera);
  if (rec == nullptr) return false;
  return std::any_of(rec->renderers.begin(), rec->renderers.end(),
                     [renderer](const Ref<Renderer>& r) { return r.get() == renderer; });
}

}  // namespace engine
