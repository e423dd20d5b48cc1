/*
 * Keeps local position, rotation and scale as the stored truth and derives world values by walking
 * up the parents. World setters convert into the parent's space, store the local value and call
 * MarkChanged, which invalidates the cached matrices of the whole subtree; the next matrix read
 * rebuilds them. SetParent relinks the tree and keeps the engine's root list in step, so a
 * transform is listed either under its parent or among the roots.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

// Logs and changes nothing, so the transform stays attached to its object.
void Transform::RequestDestroy() {
  Log::Error("Destroying a transform is not permitted; destroy its object instead");
}

// The two marks are cleared differently: worldDirty_ by the next matrix read, hasChanged_ by
// SetHasChanged(false).
void Transform::MarkChanged() {
  // Always the whole subtree: a reader may have cleared the mark of any descendant.
  worldDirty_ = true;
  hasChanged_ = true;
  for (Transform* child : children_) child->MarkChanged();
}

// --- hierarchy ---

namespace {

// Levels below t, t's own included; walked without recursion, since it guards the walks that recurse.
int Height(const Transform* t) {
  // A transform without children has height 1; with a child and a grandchild it has 3.
  int height = 0;
  std::vector<std::pair<const Transform*, int>> stack{{t, 1}};
  while (!stack.empty()) {
    auto [node, level] = stack.back();
    stack.pop_back();
    height = std::max(height, level);
    for (const Transform* child : node->children()) stack.emplace_back(child, level + 1);
  }
  return height;
}

}  // namespace

// All checks come before the first change, so a refused call leaves the hierarchy as it was.
// Without worldPositionStays the local values are kept and the object moves with its new parent.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent != nullptr) {
    // One walk to the top both detects a cycle and counts levels. With a parent at level 998 and a
    // subtree of height 3, the sum 1001 exceeds 1000 and is refused.
    int parentLevels = 0;
    for (const Transform* t = parent; t != nullptr; t = t->parent_) {
      if (t == this) {
        Log::Error("Cannot parent '" + gameObject()->name() + "' under itself or its own descendant");
        return;
      }
      ++parentLevels;
    }
    if (parentLevels + Height(this) > kMaxDepth) {
      Log::Error("Cannot parent '" + gameObject()->name() + "': the hierarchy would be deeper than " +
                 std::to_string(kMaxDepth) + " levels");
      return;
    }
  }
  GameObject* go = gameObject();
  Vector3 worldPos;
  Quaternion worldRot;
  Vector3 worldScale;
  // These must be read while the old parent is still linked, because they are computed through it.
  if (worldPositionStays) {
    worldPos = position();
    worldRot = rotation();
    worldScale = lossyScale();
  }
  Engine& engine = Engine::Instance();
  if (parent_ != nullptr) {
    parent_->RemoveChild(this);
  } else {
    engine.RemoveRoot(go);
  }
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->children_.push_back(this);
  } else {
    engine.AddRoot(go);
  }
  if (worldPositionStays) {
    const Quaternion parentRot = parent_ ? parent_->rotation() : Quaternion::identity;
    localRotation_ = Quaternion::Inverse(parentRot) * worldRot;
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::one;
    // A world scale of 6 under a parent scale of 2 becomes 3 locally. On an axis where the
    // parent's scale is zero, the world value is kept to avoid dividing by zero.
    auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
    localScale_ = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                   div(worldScale.z, parentScale.z)};
  }
  // Comes after the local values are written, so that no matrix cached under the old parent
  // survives.
  MarkChanged();
  go->UpdateActiveInHierarchy();
}

void Transform::RemoveChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("Transform child out of bounds");
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

// Takes the first live child with a matching name at each level and does not backtrack: if two
// children are called "a" and just the second has a "b", "a/b" gives null. Empty parts are
// skipped, so "a//b" equals "a/b".
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : at->children_) {
      if (child->gameObject()->IsAlive() && child->gameObject()->name() == part) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  // An empty path, or one made of slashes, finds nothing rather than this transform itself.
  return at == this ? nullptr : const_cast<Transform*>(at);
}

// For a root this is the position in the engine's root list.
int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>();
  if (parent_ == nullptr) {
    const auto& roots = Engine::Instance().roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i] == gameObject()) return static_cast<int>(i);
    return 0;
  }
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == this) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;  // root order is creation order
  auto& list = parent_->children_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped against the list without this element, so the index means the final position: in [a,
  // b, c], moving a to 2, or to 5, gives [b, c, a].
  const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::SetAsLastSibling() {
  if (parent_ != nullptr) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::DetachChildren() {
  // Iterates over a copy, because SetParent removes each child from children_.
  std::vector<Transform*> children = children_;
  for (Transform* child : children) child->SetParent(nullptr, true);
}

// Counts a transform as a child of itself; null gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_)
    if (t == other) return true;
  return false;
}

// --- local ---

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkChanged();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  // Normalizing on the way in keeps rounding errors from building up over repeated Rotate calls.
  localRotation_ = q.normalized();
  MarkChanged();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkChanged();
}

Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }

void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

// --- world ---

const Matrix4x4& Transform::localToWorldMatrix() const {
  // Rebuilding recurses up to the nearest clean ancestor. This relies on a change having marked
  // all descendants dirty; a setter that skipped MarkChanged would leave stale matrices below it.
  if (worldDirty_) {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    localToWorld_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    worldDirty_ = false;
  }
  return localToWorld_;
}

// The inverse is computed anew on each call, so code converting many points should keep the
// result.
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::position() const {
  if (parent_ == nullptr) return localPosition_;
  return localToWorldMatrix().MultiplyPoint3x4(Vector3::zero);
}

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkChanged();
}

// Composed from quaternions rather than taken from the matrix, so scale does not enter into it.
Quaternion Transform::rotation() const {
  if (parent_ == nullptr) return localRotation_;
  return parent_->rotation() * localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // Undoes the parent's rotation first: for a world yaw of 30 under a parent yaw of 90, the local
  // yaw is -60.
  localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
  MarkChanged();
}

Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }

void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }

// Multiplies axis by axis and ignores rotation, so under a rotated parent with uneven scale it is
// an approximation.
Vector3 Transform::lossyScale() const {
  if (parent_ == nullptr) return localScale_;
  return Vector3::Scale(parent_->lossyScale(), localScale_);
}

// The order is free, as neither setter reads what the other writes.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::right() const { return rotation() * Vector3::right; }
Vector3 Transform::up() const { return rotation() * Vector3::up; }
Vector3 Transform::forward() const { return rotation() * Vector3::forward; }

// --- operations ---

void Transform::Translate(const Vector3& delta, Space relativeTo) {
  // TransformDirection applies rotation alone, so the distance moved does not depend on this
  // object's scale.
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
  const Quaternion r = Quaternion::Euler(eulerDegrees);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    SetLocalRotation(localRotation_ * r);
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::Rotate(const Vector3& axis, float angleDegrees, Space relativeTo) {
  const Vector3 worldAxis = relativeTo == Space::Self ? TransformDirection(axis) : axis;
  SetRotation(Quaternion::AngleAxis(angleDegrees, worldAxis) * rotation());
}

// Turns the offset from the point and then the orientation by the same rotation. An object at (2,
// 0, 0) turned 180 degrees about the y axis through the origin lands at (-2, 0, 0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees) {
  const Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  const Vector3 forward = worldPosition - position();
  // The limit is on the squared length, so it amounts to a distance of 1e-6.
  if (forward.sqrMagnitude() < 1e-12f) return;  // looking at its own position: no direction
  SetRotation(Quaternion::LookRotation(forward, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target != nullptr) LookAt(target->position(), worldUp);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return worldToLocalMatrix().MultiplyPoint3x4(p);
}

// Keeps the length of d, unlike TransformVector, which also applies scale; neither applies
// position.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }

Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

Vector3 Transform::InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

}  // namespace engine
