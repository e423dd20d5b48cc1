#include "world_map/MyDynamicMesh.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "world_map/MyTerrian.h"

void MyDynamicMesh::Initiate(float scale, MyTerrian* root, int32_t rowCount, int32_t colCount, int32_t subdiv) {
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

void MyDynamicMesh::ResetMesh(int32_t /*col*/, int32_t /*row*/) {
  if (mesh) mesh->Clear(false);
  if (MyTerrian* root = Root()) terrainPos = root->transform()->position();
}

void MyDynamicMesh::OnDestroy() {
  if (engine::MeshFilter* filter = meshFilter.get(); filter && filter->sharedMesh() == mesh)
    filter->SetSharedMesh(nullptr);
  mesh.reset();
}

void MyDynamicMesh::AddQuadTriangles(std::vector<uint32_t>& list) {
  list.insert(list.end(), {quad[0], quad[2], quad[1], quad[1], quad[2], quad[3]});
}
