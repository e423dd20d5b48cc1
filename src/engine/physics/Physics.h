#pragma once
// Scene queries over every live collider: the nearest hit along a ray, or all hits in order of distance.
#include <cstdint>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Physics {
 public:
  // Every layer except layer 2 ("Ignore Raycast").
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

  // The nearest hit among enabled colliders on active objects whose layer is in layerMask; `hit` is written
  // only on a hit. Equal distances go to the older collider.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      uint32_t layerMask = kDefaultRaycastLayers);
  // Every such hit, nearest first (equal distances: older collider first).
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                            uint32_t layerMask = kDefaultRaycastLayers);
};

}  // namespace engine
