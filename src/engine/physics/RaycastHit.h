#pragma once
// What a ray cast hit: the point, the surface normal, the distance along the ray, and the collider.
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Transform;

struct RaycastHit {
  Vector3 point;
  // Unit normal of the face the ray entered, in world space.
  Vector3 normal;
  float distance = 0.0f;
  // Weak handles: a stored hit reads as none once the collider or its object is destroyed.
  Ref<Collider> collider;
  Ref<Transform> transform;
};

}  // namespace engine
