#pragma once
// Ray: a half-line from an origin along a unit direction (picking, ray casts).
#include "engine/math/Vector3.h"

namespace engine {

class Ray {
 public:
  Vector3 origin;

  constexpr Ray() = default;
  // The direction is normalized; a zero direction stays zero.
  Ray(const Vector3& origin_, const Vector3& direction) : origin(origin_), direction_(direction.normalized()) {}

  const Vector3& direction() const { return direction_; }
  void SetDirection(const Vector3& direction) { direction_ = direction.normalized(); }

  // The point `distance` units along the ray.
  Vector3 GetPoint(float distance) const { return origin + direction_ * distance; }

 private:
  Vector3 direction_ = Vector3::forward;
};

}  // namespace engine
