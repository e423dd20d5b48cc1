/*
 * Tracks whether the held mesh is shared or the filter's own, so repeated requests for a private
 * mesh copy it only once per assignment.
 */
#include "engine/render/MeshFilter.h"

#include "engine/assets/SavedFields.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  // Even this filter's own mesh, set again, counts as shared afterwards.
  owned_ = false;
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
  if (mesh_ == nullptr) {
    mesh_ = std::make_shared<Mesh>();
    owned_ = true;
  } else if (!owned_) {
    auto copy = std::make_shared<Mesh>(*mesh_);
    copy->SetName(mesh_->name() + " Instance");
    mesh_ = std::move(copy);
    owned_ = true;
  }
  return mesh_;
}

void MeshFilter::ReadSavedFields(const SavedFields& fields) {
  if (fields.Has("mesh")) SetSharedMesh(fields.GetAsset<Mesh>("mesh"));
}

}  // namespace engine
