#pragma once
// A box collider: a box given by centre and size in the object's local space, so it turns and scales with
// the transform. Ray tests run in local space, exact for any rotation and scale.
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

class GameObject;

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  ~BoxCollider() override = default;

  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& center) { center_ = center; }
  const Vector3& size() const { return size_; }
  // Negative components count by their absolute value.
  void SetSize(const Vector3& size);

  Bounds bounds() const override;

  // Takes centre and size from the bounds of the mesh on the object's MeshFilter; false (box unchanged)
  // when the object has no mesh.
  bool FitToMesh();
  // Adds a box collider to the object, fitted to its mesh when it has one (else the unit box at the origin),
  // as adding a box collider to a meshed object does. Null for a missing or destroyed object.
  static BoxCollider* AddFitted(GameObject* object);

  // Every box collider that exists now, disabled ones and those on inactive objects included, oldest first.
  static std::vector<BoxCollider*> AllLoaded();

  // Fields: "enabled", "center", "size".
  void ReadSavedFields(const SavedFields& fields) override;

 protected:
  bool IntersectRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

 private:
  Vector3 center_ = Vector3::zero;
  Vector3 size_ = Vector3::one;
};

}  // namespace engine
