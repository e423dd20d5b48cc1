#include "tower_defence/TDGroundMesh.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Mesh.h"
#include "tower_defence/TDTerrain.h"

void TDGroundMesh::OnInitiated() {
  if (mesh_ != nullptr) mesh_->MarkDynamic();
  Build();
}

int TDGroundMesh::VertexAt(int x, int z) {
  // Keyed by the point itself: a key made with the row stride alone would let the last column of one
  // row meet the first of the next.
  const int64_t key = (static_cast<int64_t>(z) << 32) ^ static_cast<uint32_t>(x);
  auto [it, fresh] = vertexIndex_.try_emplace(key, vertexCount);
  if (fresh) {
    vertices.emplace_back(static_cast<float>(x), 0.0f, static_cast<float>(z));
    colors.push_back(engine::Color::white);
    ++vertexCount;
  }
  return it->second;
}

void TDGroundMesh::Build() {
  if (mesh_ == nullptr || !terrain_) return;
  mesh_->Clear();
  vertices.clear();
  indices.clear();
  vertexIndex_.clear();
  colors.clear();
  vertexCount = 0;
  const int width = terrain_->mapWidth;
  const int height = terrain_->mapHeight;
  stride = width + 2 * kMargin;
  for (int x = -kMargin; x < width + kMargin; ++x) {
    for (int z = -kMargin; z < height + kMargin; ++z) {
      quad[0] = VertexAt(x, z);
      quad[1] = VertexAt(x + 1, z);
      quad[2] = VertexAt(x, z + 1);
      quad[3] = VertexAt(x + 1, z + 1);
      AddQuadTriangles(indices);
    }
  }
  triangles = indices;
  mesh_->SetVertices(vertices);
  mesh_->SetSubMeshCount(1);
  mesh_->SetColors(colors);
  mesh_->SetTriangles(std::span<const int32_t>(triangles), 0);
  // One collider per ground, refitted when the layout changes.
  if (auto* box = gameObject()->GetComponent<engine::BoxCollider>())
    box->FitToMesh();
  else
    engine::BoxCollider::AddFitted(gameObject());
}
