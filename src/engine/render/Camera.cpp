#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

std::vector<Camera*>& Enabled() {
  static auto* cameras = new std::vector<Camera*>();
  return *cameras;
}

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

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Transform* t = transform();
  // Local: x right, y up, z forward (the distance in front of the camera).
  const Vector3 local = t ? Quaternion::Inverse(t->rotation()) * (world - t->position()) : world;
  float nx, ny;
  if (orthographic_) {
    nx = local.x / (orthographicSize_ * aspect());
    ny = local.y / orthographicSize_;
  } else {
    const float halfHeight = std::tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f) * local.z;
    nx = local.x / (halfHeight * aspect());
    ny = local.y / halfHeight;
  }
  return Vector3((nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, local.z);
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
