#pragma once
// Draws a skinned (animated) mesh; here it keeps the mesh and its bounds (no skinning is computed).
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  // Bounds in local space: as set, else the mesh's.
  Bounds localBoundsValue() const;
  void SetLocalBounds(const Bounds& bounds);

  // Fields of Renderer and "mesh" (a mesh reference), "localBounds" ([cx, cy, cz, sx, sy, sz]).
  void ReadSavedFields(const SavedFields& fields) override;

 protected:
  bool localBounds(Bounds& out) const override;

 private:
  std::shared_ptr<Mesh> mesh_;
  Bounds localBounds_;
  bool hasLocalBounds_ = false;
};

}  // namespace engine
