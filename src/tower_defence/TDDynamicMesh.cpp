/*
 * Sets up, clears and releases the mesh; Initiate has to come first, since until then there is
 * neither mesh nor terrain.
 */
#include "tower_defence/TDDynamicMesh.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tower_defence/TDTerrain.h"

void TDDynamicMesh::Initiate(TDTerrain* owner) {
  terrain_ = owner;
  meshFilter_ = GetComponent<engine::MeshFilter>();
  meshRenderer_ = GetComponent<engine::MeshRenderer>();
  mesh_ = std::make_shared<engine::Mesh>();
  mesh_->MarkDynamic();
  if (meshFilter_) meshFilter_->SetSharedMesh(mesh_);
  OnInitiated();
}

void TDDynamicMesh::ResetMesh() {
  if (mesh_ != nullptr) mesh_->Clear();
  if (terrain_) terrainPos = terrain_->transform()->position();
}

void TDDynamicMesh::OnDestroy() {
  // Detached only while the filter still shows this mesh, so a mesh set there since then stays.
  if (meshFilter_ && meshFilter_->sharedMesh() == mesh_) meshFilter_->SetSharedMesh(nullptr);
  mesh_.reset();
}

void TDDynamicMesh::AddQuadTriangles(std::vector<int32_t>& list) {
  // Corners 0 to 3 give the triangles (0, 2, 1) and (1, 2, 3), wound alike so both face the same
  // way.
  list.insert(list.end(), {quad[0], quad[2], quad[1], quad[1], quad[2], quad[3]});
}
