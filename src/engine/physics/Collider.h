#pragma once
// Base of the shapes that ray casts hit: an enabled flag, world-space bounds and a ray test against this
// one shape. Every collider that exists is listed, so the scene's colliders can be walked without a search.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // Enabled, alive and on an object active in the hierarchy: only such colliders are hit.
  bool isActiveAndEnabled() const;

  // Axis-aligned box around the shape in world space.
  virtual Bounds bounds() const = 0;

  // The ray against this collider alone, hits up to maxDistance along the ray. A disabled collider, one on
  // an inactive object and a ray that starts inside the shape give no hit; `hit` is written only on a hit.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity) const;

  // Field: "enabled".
  void ReadSavedFields(const SavedFields& fields) override;

  // Every collider that exists now (disabled ones and those on inactive objects included), oldest first.
  static const std::vector<Collider*>& All();

 protected:
  // The shape's own test: fills point, normal and distance when the ray enters it within maxDistance.
  virtual bool IntersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;

 private:
  bool enabled_ = true;
};

}  // namespace engine
