#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

std::vector<Camera*>& Enabled() {
  static auto* cameras = new std::vector<Camera*>();
  return *cameras;
}

Camera* g_current = nullptr;
int g_nesting = 0;  // camera renders running now, one inside another's callbacks

// Image effects draw into and hand on textures of the camera's target size.
constexpr int kPictureDepthBits = 24;

}  // namespace

Camera::~Camera() { Unlist(); }

Camera* Camera::main() {
  for (Camera* c : Enabled()) {
    if (c->IsAlive() && c->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Enabled(); }

void Camera::OnEnable() {
  if (!listed_) {
    Enabled().push_back(this);
    listed_ = true;
  }
  RenderRecorder::Instance().EnsureHooked();
}

void Camera::OnDisable() { Unlist(); }

void Camera::Unlist() {
  if (!listed_) return;
  std::erase(Enabled(), this);
  listed_ = false;
}

float Camera::TargetWidth() const {
  return targetTexture_ ? static_cast<float>(targetTexture_->width()) : static_cast<float>(Screen::width());
}

float Camera::TargetHeight() const {
  return targetTexture_ ? static_cast<float>(targetTexture_->height()) : static_cast<float>(Screen::height());
}

void Camera::SetRect(const Rect& rect) {
  // Kept inside the target, as a viewport cannot leave it.
  const float x0 = Mathf::Clamp01(rect.xMin()), y0 = Mathf::Clamp01(rect.yMin());
  const float x1 = Mathf::Clamp01(rect.xMax()), y1 = Mathf::Clamp01(rect.yMax());
  rect_ = Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

Rect Camera::pixelRect() const {
  const float w = TargetWidth(), h = TargetHeight();
  return Rect(rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h);
}

void Camera::SetPixelRect(const Rect& pixels) {
  const float w = TargetWidth(), h = TargetHeight();
  if (w <= 0 || h <= 0) return;
  SetRect(Rect(pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h));
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  if (aspectSet_) return aspect_;
  const Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  const Transform* t = transform();
  const Matrix4x4 pose = t ? Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one) : Matrix4x4::identity;
  return pose * Matrix4x4::Scale(Vector3(1, 1, -1));
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic_) {
    const float h = orthographicSize_, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, near_, far_);
  }
  return Matrix4x4::Perspective(fieldOfView_, aspect(), near_, far_);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const { return WorldToViewportMapping()(world); }

Camera::ViewportMapping Camera::WorldToViewportMapping() const {
  ViewportMapping m;
  // Local: x right, y up, z forward (the distance in front of the camera).
  if (const Transform* t = transform()) {
    m.hasPose_ = true;
    m.inverse_ = Quaternion::Inverse(t->rotation());
    m.position_ = t->position();
  }
  m.orthographic_ = orthographic_;
  m.aspect_ = aspect();
  m.orthoWidth_ = orthographicSize_ * m.aspect_;
  m.orthoHeight_ = orthographicSize_;
  m.tanHalfFov_ = std::tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f);
  return m;
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f, z = viewport.z;
  Vector3 local;
  if (orthographic_) {
    local = Vector3(nx * orthographicSize_ * aspect(), ny * orthographicSize_, z);
  } else {
    const float halfHeight = std::tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f) * z;
    local = Vector3(nx * halfHeight * aspect(), ny * halfHeight, z);
  }
  const Transform* t = transform();
  return t ? t->position() + t->rotation() * local : local;
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  const Rect r = pixelRect();
  return Vector3(r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  const Rect r = pixelRect();
  const float w = r.width > 0 ? r.width : 1.0f, h = r.height > 0 ? r.height : 1.0f;
  return Vector3((screen.x - r.x) / w, (screen.y - r.y) / h, screen.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  const Vector3 origin = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, near_));
  const Transform* t = transform();
  if (orthographic_) return Ray(origin, t ? t->forward() : Vector3::forward);
  const Vector3 eye = t ? t->position() : Vector3::zero;
  const Vector3 far = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, near_ + 1.0f));
  return Ray(origin, (far - origin).sqrMagnitude() > 0 ? far - origin : origin - eye);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void Camera::CopyFrom(const Camera* other) {
  if (other == nullptr || !other->IsAlive()) {
    Log::Error("Camera.CopyFrom: no camera to copy from into '" + name() + "'");
    return;
  }
  if (other == this) return;
  orthographic_ = other->orthographic_;
  fieldOfView_ = other->fieldOfView_;
  orthographicSize_ = other->orthographicSize_;
  near_ = other->near_;
  far_ = other->far_;
  aspect_ = other->aspect_;
  aspectSet_ = other->aspectSet_;
  depth_ = other->depth_;
  cullingMask_ = other->cullingMask_;
  clearFlags_ = other->clearFlags_;
  backgroundColor_ = other->backgroundColor_;
  targetTexture_ = other->targetTexture_;
  depthTarget_ = other->depthTarget_;
  depthTextureMode_ = other->depthTextureMode_;
  renderingPath_ = other->renderingPath_;
  rect_ = other->rect_;
  Transform* to = transform();
  const Transform* from = other->transform();
  if (to != nullptr && from != nullptr) {
    to->SetPosition(from->position());
    to->SetRotation(from->rotation());
  }
}

Camera* Camera::current() { return g_current; }

void Camera::RefreshListeners() {
  if (listenersVersion_ == CameraCallbacks::version()) return;
  listenersVersion_ = CameraCallbacks::version();
  listeners_.clear();
  GameObject* go = gameObject();
  if (go == nullptr) return;
  for (Component* c : go->components()) {
    auto* callbacks = dynamic_cast<CameraCallbacks*>(c);
    auto* behaviour = dynamic_cast<Behaviour*>(c);
    if (callbacks == nullptr || behaviour == nullptr) continue;
    listeners_.push_back({Ref<Behaviour>(behaviour), callbacks, dynamic_cast<ImageEffect*>(callbacks)});
  }
}

bool Camera::Notify(void (CameraCallbacks::*event)(), const Ref<Camera>& self) {
  for (size_t i = 0; i < listeners_.size(); ++i) {
    Behaviour* b = listeners_[i].behaviour.get();
    if (b == nullptr || !b->isActiveAndEnabled()) continue;
    (listeners_[i].callbacks->*event)();
    if (self.get() == nullptr) return false;
  }
  return true;
}

void Camera::Render() {
  if (!IsAlive() || gameObject() == nullptr) return;
  if (rendering_) {
    Log::Error("Camera.Render: '" + name() + "' is rendering already; a camera cannot render inside itself");
    return;
  }
  RenderRecorder::Instance().EnsureHooked();
  const Ref<Camera> self(this);
  Camera* const outerCurrent = g_current;
  const std::shared_ptr<RenderTexture> outerActive = RenderTexture::active();
  const int nesting = g_nesting++;
  rendering_ = true;
  g_current = this;
  std::shared_ptr<RenderTexture> temporary;
  const bool alive = RenderSteps(self, nesting, temporary);
  if (temporary != nullptr) RenderTexture::ReleaseTemporary(temporary);
  --g_nesting;
  g_current = outerCurrent;
  RenderTexture::SetActive(outerActive);
  if (alive) rendering_ = false;
}

bool Camera::RenderSteps(const Ref<Camera>& self, int nesting, std::shared_ptr<RenderTexture>& temporary) {
  RefreshListeners();
  if (!Notify(&CameraCallbacks::OnPreCull, self)) return false;

  RenderRecorder& recorder = RenderRecorder::Instance();
  const size_t entry = recorder.Cull(*this);
  recorder.NotifyWillRender(entry, nesting);
  if (self.get() == nullptr) return false;
  if (!Notify(&CameraCallbacks::OnPreRender, self)) return false;

  // With an image effect waiting, the picture goes to a temporary that the effects hand on.
  const bool withEffects = std::any_of(listeners_.begin(), listeners_.end(), [](const Listener& l) {
    const Behaviour* b = l.behaviour.get();
    return l.effect != nullptr && b != nullptr && b->isActiveAndEnabled();
  });
  if (withEffects) {
    temporary = RenderTexture::GetTemporary(static_cast<int>(TargetWidth()), static_cast<int>(TargetHeight()),
                                            kPictureDepthBits);
  }
  const std::shared_ptr<RenderTexture>& picture = withEffects ? temporary : targetTexture_;
  RenderTexture::SetActive(picture);
  ClearViewport(picture);

  if (!Notify(&CameraCallbacks::OnPostRender, self)) return false;
  if (withEffects) return RunImageEffects(self, temporary);
  return true;
}

void Camera::ClearViewport(const std::shared_ptr<RenderTexture>& target) const {
  if (clearFlags_ != CameraClearFlags::Skybox && clearFlags_ != CameraClearFlags::SolidColor) return;
  PixelBuffer* pixels = Graphics::TargetPixels(target);
  if (pixels == nullptr) return;
  const Rect r = pixelRect();
  pixels->FillRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                   static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)),
                   Color32(backgroundColor_));
}

bool Camera::RunImageEffects(const Ref<Camera>& self, const std::shared_ptr<RenderTexture>& picture) {
  effects_.clear();
  for (size_t i = 0; i < listeners_.size(); ++i) {
    const Behaviour* b = listeners_[i].behaviour.get();
    if (listeners_[i].effect != nullptr && b != nullptr && b->isActiveAndEnabled()) effects_.push_back(i);
  }
  // The temporaries in between are this loop's; `picture` belongs to the caller.
  std::shared_ptr<RenderTexture> source = picture;
  for (size_t k = 0; k < effects_.size(); ++k) {
    const bool last = k + 1 == effects_.size();
    std::shared_ptr<RenderTexture> destination =
        last ? targetTexture_ : RenderTexture::GetTemporary(picture->width(), picture->height(), kPictureDepthBits);
    const Listener& l = listeners_[effects_[k]];
    const Behaviour* b = l.behaviour.get();
    RenderTexture::SetActive(source);
    if (b != nullptr && b->isActiveAndEnabled()) {
      l.effect->OnRenderImage(source, destination);
    } else if (PixelBuffer* out = Graphics::TargetPixels(destination)) {
      out->CopyFrom(source->pixels());  // switched off by an earlier effect: the picture passes unchanged
    }
    if (source != picture) RenderTexture::ReleaseTemporary(source);
    if (self.get() == nullptr) {
      if (!last) RenderTexture::ReleaseTemporary(destination);
      return false;
    }
    source = std::move(destination);
  }
  if (effects_.empty()) {
    // Every effect went away during OnPostRender: the picture still reaches the target.
    if (PixelBuffer* out = Graphics::TargetPixels(targetTexture_)) out->CopyFrom(picture->pixels());
  }
  return true;
}

void Camera::ReadSavedFields(const SavedFields& fields) {
  orthographic_ = fields.GetBool("orthographic", orthographic_);
  fieldOfView_ = fields.GetFloat("fieldOfView", fieldOfView_);
  orthographicSize_ = fields.GetFloat("orthographicSize", orthographicSize_);
  near_ = fields.GetFloat("nearClipPlane", near_);
  far_ = fields.GetFloat("farClipPlane", far_);
  depth_ = fields.GetFloat("depth", depth_);
  if (fields.Has("cullingMask")) cullingMask_ = static_cast<uint32_t>(fields.GetInt64("cullingMask", -1));
  if (fields.Has("clearFlags")) {
    const int flags = fields.GetInt("clearFlags", 1);
    if (flags >= 1 && flags <= 4) clearFlags_ = static_cast<CameraClearFlags>(flags);
  }
  backgroundColor_ = fields.GetColor("backgroundColor", backgroundColor_);
  if (fields.Has("rect")) SetRect(fields.GetRect("rect", rect_));
  if (fields.Has("targetTexture")) targetTexture_ = fields.GetAsset<RenderTexture>("targetTexture");
}

}  // namespace engine
