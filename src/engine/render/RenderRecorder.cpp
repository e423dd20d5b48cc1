#include "engine/render/RenderRecorder.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraCallbacks.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

RenderRecorder& RenderRecorder::Instance() {
  static auto* recorder = new RenderRecorder();
  return *recorder;
}

void RenderRecorder::EnsureHooked() {
  if (hookToken_.expired()) {
    BeginFrame();  // what was recorded before an engine reset is not part of the new run
    auto token = std::make_shared<int>(0);
    hookToken_ = token;
    Engine::Instance().AddHook(FramePhase::Camera, [token] { RenderRecorder::Instance().RenderFrame(); });
  } else if (recordFrame_ != Time::frameCount()) {
    BeginFrame();  // the first draw of a new frame starts its record
  }
}

void RenderRecorder::BeginFrame() {
  recordFrame_ = Time::frameCount();
  // Entries keep their buffers for the next frame but let go of what they pointed at.
  for (size_t i = 0; i < used_; ++i) {
    frame_[i].camera.Reset();
    frame_[i].target.reset();
    frame_[i].depthTarget.reset();
  }
  used_ = 0;
  for (size_t i = 0; i < drawsUsed_; ++i) draws_[i] = RecordedDraw();
  drawsUsed_ = 0;
  vertices_.clear();
  passMaterial_.reset();
  pass_ = -1;
}

void RenderRecorder::RenderFrame() {
  if (inFrame_) return;  // a camera callback asked for a frame inside the frame
  inFrame_ = true;
  sorted_.clear();
  for (Camera* c : Camera::allCameras()) {
    if (c->isActiveAndEnabled()) sorted_.push_back(c);
  }
  // Insertion sort: stable, allocation-free, and there are only a few cameras.
  for (size_t i = 1; i < sorted_.size(); ++i) {
    Camera* c = sorted_[i];
    size_t j = i;
    while (j > 0 && sorted_[j - 1]->depth() > c->depth()) {
      sorted_[j] = sorted_[j - 1];
      --j;
    }
    sorted_[j] = c;
  }
  // Callbacks may switch cameras off or destroy them: each is checked again when its turn comes.
  cameras_.clear();
  for (Camera* c : sorted_) cameras_.emplace_back(c);
  for (const Ref<Camera>& ref : cameras_) {
    Camera* camera = ref.get();
    if (camera != nullptr && camera->isActiveAndEnabled()) camera->Render();
  }
  RenderTexture::SetActive(nullptr);  // the frame's picture is on the screen
  ++framesRecorded_;
  inFrame_ = false;
}

size_t RenderRecorder::Cull(Camera& camera) {
  EnsureHooked();
  const uint32_t mask = camera.cullingMask();
  renderers_.clear();
  for (Renderer* r : Renderer::All()) {
    if (r->isDrawn() && ((mask >> r->gameObject()->layer()) & 1u)) renderers_.push_back(r);
  }
  std::sort(renderers_.begin(), renderers_.end(),
            [](const Renderer* a, const Renderer* b) { return a->GetInstanceID() < b->GetInstanceID(); });

  if (used_ == frame_.size()) frame_.emplace_back();
  RecordedCamera& rec = frame_[used_];
  rec.camera = &camera;
  rec.target = camera.targetTexture();
  rec.depthTarget = camera.depthTarget();
  rec.cullingMask = mask;
  rec.renderers.clear();
  for (Renderer* r : renderers_) {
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
  return used_++;
}

void RenderRecorder::NotifyWillRender(size_t entry, int nesting) {
  const std::vector<RenderObjectCallbacks*>& all = RenderObjectCallbacks::All();
  if (all.empty() || entry >= used_) return;
  if (willRender_.size() <= size_t(nesting)) willRender_.resize(size_t(nesting) + 1);
  // Gathered first: the callbacks may render other cameras (which cull again) or destroy listeners.
  std::vector<Ref<Behaviour>>& listeners = willRender_[size_t(nesting)];
  listeners.clear();
  const uint32_t mask = frame_[entry].cullingMask;
  for (RenderObjectCallbacks* cb : all) {
    auto* b = dynamic_cast<Behaviour*>(cb);
    if (b == nullptr || !b->isActiveAndEnabled()) continue;
    const Renderer* r = b->GetComponent<Renderer>();
    if (r != nullptr && r->isDrawn() && ((mask >> r->gameObject()->layer()) & 1u)) listeners.emplace_back(b);
  }
  // Indexed afresh each time: a callback's nested camera render may grow willRender_ and move this list.
  for (size_t i = 0; i < willRender_[size_t(nesting)].size(); ++i) {
    Behaviour* b = willRender_[size_t(nesting)][i].get();
    if (b != nullptr && b->isActiveAndEnabled()) dynamic_cast<RenderObjectCallbacks*>(b)->OnWillRenderObject();
  }
}

RecordedDraw& RenderRecorder::NextDraw() {
  EnsureHooked();
  if (drawsUsed_ == draws_.size()) draws_.emplace_back();
  RecordedDraw& d = draws_[drawsUsed_++];
  d.camera = Camera::current();
  return d;
}

void RenderRecorder::RecordBlit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                                const std::shared_ptr<Material>& material, int pass) {
  RecordedDraw& d = NextDraw();
  d.kind = DrawKind::Blit;
  d.source = source;
  d.target = target;
  d.material = material;
  d.pass = pass;
}

void RenderRecorder::RecordQuads(std::span<const QuadVertex> vertices, const Matrix4x4& projection,
                                 const Matrix4x4& modelView) {
  RecordedDraw& d = NextDraw();
  d.firstVertex = vertices_.size();
  d.vertexCount = vertices.size();
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  d.kind = DrawKind::Quads;
  d.target = RenderTexture::active();
  d.material = passMaterial_;
  d.pass = pass_;
  d.projection = projection;
  d.modelView = modelView;
}

void RenderRecorder::SetActivePass(std::shared_ptr<Material> material, int pass) {
  EnsureHooked();
  passMaterial_ = std::move(material);
  pass_ = pass;
}

bool RenderRecorder::Current() const { return !hookToken_.expired() && recordFrame_ == Time::frameCount(); }

const RecordedCamera* RenderRecorder::Find(const Camera* camera) const {
  for (const RecordedCamera& rec : frame()) {
    if (rec.camera.get() == camera) return &rec;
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
