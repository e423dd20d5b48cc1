#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

std::vector<Collider*>& Registry() {
  static auto* all = new std::vector<Collider*>();  // outlives every collider, whatever the exit order
  return *all;
}

}  // namespace

Collider::Collider() { Registry().push_back(this); }

// Kept in creation order so that ties between hits resolve the same way every run.
Collider::~Collider() { std::erase(Registry(), this); }

const std::vector<Collider*>& Collider::All() { return Registry(); }

bool Collider::isActiveAndEnabled() const {
  const GameObject* go = gameObject();
  return enabled_ && IsAlive() && go != nullptr && go->IsAlive() && go->activeInHierarchy();
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (!isActiveAndEnabled() || !(maxDistance >= 0.0f) || ray.direction().sqrMagnitude() == 0.0f) return false;
  RaycastHit found;
  if (!IntersectRay(ray, maxDistance, found)) return false;
  found.collider = const_cast<Collider*>(this);
  found.transform = transform();
  hit = found;
  return true;
}

void Collider::ReadSavedFields(const SavedFields& fields) { enabled_ = fields.GetBool("enabled", enabled_); }

}  // namespace engine
