/*
 * Looks up the MeshFilter on every call and caches nothing, so a swapped mesh or changed bounds
 * show at once.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"

namespace engine {

std::shared_ptr<Mesh> MeshRenderer::drawnMesh() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return filter ? filter->sharedMesh() : nullptr;
}

bool MeshRenderer::localBounds(Bounds& out) const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  // When this returns false, out is left untouched.
  if (filter == nullptr || filter->sharedMesh() == nullptr) return false;
  out = filter->sharedMesh()->bounds();
  return true;
}

}  // namespace engine
