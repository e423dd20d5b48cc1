#include "engine/math/Bounds.h"

namespace engine {

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slab test: intersect the ray's parameter range with each pair of parallel faces.
  const Vector3 lo = min(), hi = max();
  float enter = -Mathf::Infinity;
  float exit = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis];
    const float d = ray.direction()[axis];
    if (d == 0.0f) {
      // Parallel to this slab: the origin decides.
      if (o < lo[axis] || o > hi[axis]) return false;
      continue;
    }
    float t1 = (lo[axis] - o) / d;
    float t2 = (hi[axis] - o) / d;
    if (t1 > t2) {
      const float t = t1;
      t1 = t2;
      t2 = t;
    }
    enter = Mathf::Max(enter, t1);
    exit = Mathf::Min(exit, t2);
    if (enter > exit) return false;
  }
  if (exit < 0.0f) return false;
  distance = Mathf::Max(enter, 0.0f);
  return true;
}

}  // namespace engine
