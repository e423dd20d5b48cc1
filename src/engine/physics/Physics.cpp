#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace engine {
namespace {

bool InMask(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0; }

// Calls fn for every collider the query may hit (the collider's own Raycast checks the rest).
template <class Fn>
void ForCandidates(uint32_t layerMask, Fn&& fn) {
  for (Collider* c : Collider::All()) {
    if (c->isActiveAndEnabled() && InMask(layerMask, c->gameObject()->layer())) fn(*c);
  }
}

}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  bool found = false;
  RaycastHit best;
  ForCandidates(layerMask, [&](const Collider& c) {
    RaycastHit h;
    // Strictly nearer only: on a tie the older collider keeps the hit.
    if (c.Raycast(ray, h, maxDistance) && (!found || h.distance < best.distance)) {
      best = h;
      found = true;
    }
  });
  if (found) hit = best;
  return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
  std::vector<RaycastHit> hits;
  ForCandidates(layerMask, [&](const Collider& c) {
    RaycastHit h;
    if (c.Raycast(ray, h, maxDistance)) hits.push_back(h);
  });
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

}  // namespace engine
