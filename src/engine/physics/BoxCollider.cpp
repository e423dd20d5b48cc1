#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/MeshFilter.h"

namespace engine {
namespace {

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Slab test of a ray o + t d against the box [lo, hi]. On entry at t >= 0 gives t, the axis of the entered
// face and the sign of its outward normal. A ray that starts inside the box does not enter it.
bool EnterBox(const Vector3& lo, const Vector3& hi, const Vector3& o, const Vector3& d, float& enter, int& axis,
              float& sign) {
  enter = -Mathf::Infinity;
  float exit = Mathf::Infinity;
  axis = -1;
  sign = 0.0f;
  for (int a = 0; a < 3; ++a) {
    if (d[a] == 0.0f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return false;
      continue;
    }
    const float t1 = (lo[a] - o[a]) / d[a];
    const float t2 = (hi[a] - o[a]) / d[a];
    const float tNear = Mathf::Min(t1, t2);
    const float tFar = Mathf::Max(t1, t2);
    if (tNear > enter) {
      enter = tNear;
      axis = a;
      sign = d[a] > 0.0f ? -1.0f : 1.0f;
    }
    exit = Mathf::Min(exit, tFar);
    if (enter > exit) return false;
  }
  return axis >= 0 && enter >= 0.0f;
}

Vector3 AxisVector(int axis, float sign) {
  Vector3 v;
  v[axis] = sign;
  return v;
}

}  // namespace

void BoxCollider::SetSize(const Vector3& size) { size_ = Abs(size); }

Bounds BoxCollider::bounds() const {
  const Transform* t = transform();
  if (t == nullptr) return Bounds(center_, size_);
  const Matrix4x4& m = t->localToWorldMatrix();
  const Vector3 half = size_ * 0.5f;
  Bounds out(m.MultiplyPoint3x4(center_), Vector3::zero);
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    out.Encapsulate(m.MultiplyPoint3x4(center_ + corner));
  }
  return out;
}

bool BoxCollider::IntersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Transform* t = transform();
  if (t == nullptr) return false;
  const Matrix4x4& toWorld = t->localToWorldMatrix();
  const Matrix4x4 toLocal = toWorld.inverse();
  float enter = 0.0f;
  int axis = -1;
  float sign = 0.0f;
  Vector3 normal;
  if (toLocal.m(3, 3) != 0.0f) {
    // The local direction is not normalised, so the ray parameter stays the world distance.
    const Vector3 o = toLocal.MultiplyPoint3x4(ray.origin);
    const Vector3 d = toLocal.MultiplyVector(ray.direction());
    const Vector3 half = size_ * 0.5f;
    if (!EnterBox(center_ - half, center_ + half, o, d, enter, axis, sign)) return false;
    // Normals go through the inverse transpose: row `axis` of the world-to-local matrix.
    normal = Vector3(toLocal.m(axis, 0), toLocal.m(axis, 1), toLocal.m(axis, 2)).normalized() * sign;
  } else {
    // A zero scale flattens the box in the world; its world box is the flat shape itself when the flat
    // axis is a world axis, and a close stand-in otherwise.
    const Bounds world = bounds();
    if (!EnterBox(world.min(), world.max(), ray.origin, ray.direction(), enter, axis, sign)) return false;
    normal = AxisVector(axis, sign);
  }
  if (enter > maxDistance) return false;
  hit.point = ray.GetPoint(enter);
  hit.normal = normal;
  hit.distance = enter;
  return true;
}

bool BoxCollider::FitToMesh() {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  if (filter == nullptr || filter->sharedMesh() == nullptr) return false;
  const Bounds& b = filter->sharedMesh()->bounds();
  center_ = b.center;
  size_ = Abs(b.size());
  return true;
}

BoxCollider* BoxCollider::AddFitted(GameObject* object) {
  if (object == nullptr || !object->IsAlive()) return nullptr;
  auto* box = object->AddComponent<BoxCollider>();
  box->FitToMesh();
  return box;
}

std::vector<BoxCollider*> BoxCollider::AllLoaded() {
  std::vector<BoxCollider*> out;
  for (Collider* c : All()) {
    if (!c->IsAlive()) continue;
    if (auto* box = dynamic_cast<BoxCollider*>(c)) out.push_back(box);
  }
  return out;
}

void BoxCollider::ReadSavedFields(const SavedFields& fields) {
  Collider::ReadSavedFields(fields);
  center_ = fields.GetVector3("center", center_);
  SetSize(fields.GetVector3("size", size_));
}

}  // namespace engine
