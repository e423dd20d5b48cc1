#include "world_map/DynamicMesh.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "world_map/Terrian.h"

void DynamicMesh::Initiate(float scale, Terrian* root, int32_t rowCount, int32_t colCount, int32_t subdiv) {
  uvScale = scale;
  terrain = root;
  rows = rowCount;
  cols = colCount;
  subdivision = subdiv;
  engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
  if (!filter && gameObject()) filter = gameObject()->AddComponent<engine::MeshFilter>();
  meshFilter = filter;
  meshRenderer = GetComponent<engine::MeshRenderer>();
  mesh = std::make_shared<engine::Mesh>();
  mesh->MarkDynamic();
  if (filter) filter->SetSharedMesh(mesh);
  OnInitiated();
}

void DynamicMesh::ResetMesh(int32_t /*originCol*/, int32_t /*originRow*/) {
  if (mesh) mesh->Clear(false);
  if (Terrian* root = Root()) terrainPos = root->transform()->position();
}

void DynamicMesh::OnDestroy() {
  if (engine::MeshFilter* filter = meshFilter.get(); filter && filter->sharedMesh() == mesh)
    filter->SetSharedMesh(nullptr);
  mesh.reset();
}

void DynamicMesh::AddQuadTriangles(std::vector<uint32_t>& list) {
  list.insert(list.end(), {quad[0], quad[2], quad[1], quad[1], quad[2], quad[3]});
}
