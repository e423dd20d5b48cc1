#pragma once
// Draws the mesh of the MeshFilter on the same object with its materials (one per submesh).
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public Renderer {
 public:
  // The mesh this renderer would draw: the shared mesh of the object's MeshFilter, or null.
  std::shared_ptr<Mesh> drawnMesh() const;

 protected:
  bool localBounds(Bounds& out) const override;
};

}  // namespace engine
