#include "world_map/MyGridMesh.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/MeshRenderer.h"
#include "world_map/MyTerrian.h"

using engine::Color;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

const Vector2 kCornerUVs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

}  // namespace

void MyGridMesh::SetGridSize(int32_t size) {
  gridSize_ = std::max(size, 1);
  gridSizeMinus1_ = gridSize_ - 1;
  gridSizeMinus1x2_ = 2 * gridSizeMinus1_;
}

void MyGridMesh::ResetMesh(int32_t col, int32_t row) {
  MyDynamicMesh::ResetMesh(col, row);
  vertices.clear();
  uvs.clear();
  indices.clear();
  colors_.clear();
  vertexCount = 0;
  const MyTerrian* root = Root();
  if (!root) return;
  tileSize = root->tileSize;
  const float perTile = static_cast<float>(root->cellsPerTile);
  gridOriginX = Mathf::SaturatingToInt(static_cast<float>(col) * root->zoomScale / perTile) - gridSizeMinus1_;
  gridOriginZ = Mathf::SaturatingToInt(static_cast<float>(row) * root->zoomScale / perTile) - gridSizeMinus1_;
}

void MyGridMesh::MoveTo(int32_t col, int32_t row) {
  MyTerrian* root = Root();
  if (!root || !mesh) return;
  ResetMesh(col, row);
  const int32_t G = gridSize_;
  const int32_t rowsN = Mathf::RoundToInt(root->zoomScale * static_cast<float>(root->windowRows));
  const int32_t colsN = Mathf::RoundToInt(root->zoomScale * static_cast<float>(root->windowCols));
  placeable_.clear();
  for (int32_t i = 0; i < rowsN + gridSizeMinus1x2_; ++i) {
    const int32_t z = i + gridOriginZ;
    if (z < 0 || z > root->mapHeight || z % G != 0) continue;
    for (int32_t j = 0; j < colsN + gridSizeMinus1x2_; ++j) {
      const int32_t x = j + gridOriginX;
      if (x < 0 || x > root->mapWidth || x % G != 0) continue;
      if (!root->IsTileVisible(x, z) && !root->IsTileVisible(x + G, z) && !root->IsTileVisible(x, z + G) &&
          !root->IsTileVisible(x + G, z + G))
        continue;
      const int32_t key = j + i * root->mapWidth;
      auto it = placeable_.find(key);
      if (it == placeable_.end()) it = placeable_.emplace(key, root->IsGridPlaceable(x, z)).first;
      if (!it->second) continue;
      const Color color = root->GetGridColor(x, z);
      const float u0 = static_cast<float>(j) + kInset, u1 = static_cast<float>(j + G) - kInset;
      const float w0 = static_cast<float>(i) + kInset, w1 = static_cast<float>(i + G) - kInset;
      const uint32_t base = static_cast<uint32_t>(vertexCount);
      AddVertex(u0, w0, kCornerUVs[0], color);
      AddVertex(u1, w0, kCornerUVs[1], color);
      AddVertex(u0, w1, kCornerUVs[2], color);
      AddVertex(u1, w1, kCornerUVs[3], color);
      quad = {base, base + 1, base + 2, base + 3};
      AddQuadTriangles(indices);
    }
  }
  mesh->SetVertices(vertices);
  mesh->SetUV(uvs);
  mesh->SetColors(colors_);
  mesh->SetTriangles(std::span<const uint32_t>(indices), 0);
  mesh->RecalculateNormals();
}

void MyGridMesh::AddVertex(float u, float w, const Vector2& uv, const Color& color) {
  const float x = tileSize * (static_cast<float>(gridOriginX) + u);
  const float z = tileSize * (static_cast<float>(gridOriginZ) + w);
  vertices.push_back(Vector3(x, Root()->CalY(x, z), z) - terrainPos);
  uvs.push_back(uv);
  colors_.push_back(color);
  ++vertexCount;
}

void MyGridMesh::SetActive(bool on) {
  if (engine::GameObject* go = gameObject()) go->SetActive(on);
}

void MyGridMesh::SetAlpha(float t) {
  engine::MeshRenderer* renderer = meshRenderer.get();
  if (!renderer) return;
  if (auto material = renderer->material()) material->SetColor("_Color", Color(1, 1, 1, std::max(t, 0.1f) * 0.6f));
}
