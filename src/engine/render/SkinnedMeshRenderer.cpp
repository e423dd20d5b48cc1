/*
 * Supplies the local bounds that the base class turns into world bounds: explicitly set ones win
 * over the mesh's, and with neither the base falls back to the transform's position.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/assets/SavedFields.h"

namespace engine {

Bounds SkinnedMeshRenderer::localBoundsValue() const {
  Bounds b;
  localBounds(b);
  return b;
}

void SkinnedMeshRenderer::SetLocalBounds(const Bounds& bounds) {
  localBounds_ = bounds;
  hasLocalBounds_ = true;
}

bool SkinnedMeshRenderer::localBounds(Bounds& out) const {
  if (hasLocalBounds_) {
    out = localBounds_;
    return true;
  }
  if (mesh_ == nullptr) return false;
  out = mesh_->bounds();
  return true;
}

void SkinnedMeshRenderer::ReadSavedFields(const SavedFields& fields) {
  Renderer::ReadSavedFields(fields);
  if (fields.Has("mesh")) mesh_ = fields.GetAsset<Mesh>("mesh");
  if (fields.Has("localBounds")) {
    const std::vector<float> v = fields.GetFloats("localBounds");
    // A list of another length is ignored and leaves the earlier bounds in place.
    if (v.size() == 6) SetLocalBounds(Bounds(Vector3(v[0], v[1], v[2]), Vector3(v[3], v[4], v[5])));
  }
}

}  // namespace engine
