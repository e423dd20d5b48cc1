/*
 * Builds the grid overlay as separate quads, four vertices to a cell. MoveTo empties the streams
 * through ResetMesh, walks the window tile by tile, filters the cells by map, visibility and
 * script answer, and uploads the result at the end. The script calls can start another build in
 * the middle of this one, so the build number is compared after each of them.
 */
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
  // The derived sizes serve as margins: size 4 gives 3 and 6, three extra tiles before the window
  // and three after it.
  gridSize_ = std::max(size, 1);
  gridSizeMinus1_ = gridSize_ - 1;
  gridSizeMinus1x2_ = 2 * gridSizeMinus1_;
}

void MyGridMesh::ResetMesh(int32_t col, int32_t row) {
  // Counted before anything is cleared, so an outer MoveTo waiting on a script call sees that its
  // streams are gone.
  ++builds_;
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
  // Turns window cells into tiles and steps back by the margin, so a grid cell that starts before
  // the window but reaches into it is found. With col 20, zoom 1, 2 cells per tile and size 4, the
  // origin is 10 - 3 = 7.
  gridOriginX = Mathf::SaturatingToInt(static_cast<float>(col) * root->zoomScale / perTile) - gridSizeMinus1_;
  gridOriginZ = Mathf::SaturatingToInt(static_cast<float>(row) * root->zoomScale / perTile) - gridSizeMinus1_;
}

void MyGridMesh::MoveTo(int32_t col, int32_t row) {
  MyTerrian* root = Root();
  if (!root || !mesh) return;
  ResetMesh(col, row);
  const uint64_t build = builds_;
  const int32_t G = gridSize_;
  const int32_t rowsN = Mathf::RoundToInt(root->zoomScale * static_cast<float>(root->windowRows));
  const int32_t colsN = Mathf::RoundToInt(root->zoomScale * static_cast<float>(root->windowCols));
  placeable_.clear();
  // Tile numbers in 64 bits: the origin follows the scripts' positions anywhere in the int range.
  for (int32_t i = 0; i < rowsN + gridSizeMinus1x2_; ++i) {
    const int64_t z64 = int64_t{i} + gridOriginZ;
    // A grid cell starts only where the tile number is a multiple of G. A tile equal to mapHeight
    // passes here but is turned down by IsGridPlaceable.
    if (z64 < 0 || z64 > root->mapHeight || z64 % G != 0) continue;
    const int32_t z = static_cast<int32_t>(z64);
    for (int32_t j = 0; j < colsN + gridSizeMinus1x2_; ++j) {
      const int64_t x64 = int64_t{j} + gridOriginX;
      if (x64 < 0 || x64 > root->mapWidth || x64 % G != 0) continue;
      const int32_t x = static_cast<int32_t>(x64);
      const int32_t xG = engine::detail::WrappingAdd(x, G), zG = engine::detail::WrappingAdd(z, G);
      // One visible corner is enough to keep the cell.
      if (!root->IsTileVisible(x, z) && !root->IsTileVisible(xG, z) && !root->IsTileVisible(x, zG) &&
          !root->IsTileVisible(xG, zG))
        continue;
      const int64_t key = j + int64_t{i} * root->mapWidth;
      bool ok;
      if (const auto it = placeable_.find(key); it != placeable_.end()) {
        ok = it->second;
      } else {
        // The scripts' answers; nothing of this build is held across the calls.
        ok = root->IsGridPlaceable(x, z);
        // The root pointer is compared before its next use, because the script may have destroyed
        // the terrain.
        if (builds_ != build || Root() != root || !mesh) return;
        placeable_.emplace(key, ok);
      }
      if (!ok) continue;
      const Color color = root->GetGridColor(x, z);
      // GetGridColor runs a script too, so the same check is due again before the streams are
      // touched.
      if (builds_ != build || Root() != root || !mesh) return;
      // Edges are in tiles from the grid origin: j = 1 with size 4 spans 1.00005 to 4.99995.
      const float u0 = static_cast<float>(j) + kInset, u1 = static_cast<float>(j + G) - kInset;
      const float w0 = static_cast<float>(i) + kInset, w1 = static_cast<float>(i + G) - kInset;
      // Taken before the four AddVertex calls, each of which raises vertexCount.
      const uint32_t base = static_cast<uint32_t>(vertexCount);
      AddVertex(u0, w0, kCornerUVs[0], color);
      AddVertex(u1, w0, kCornerUVs[1], color);
      AddVertex(u0, w1, kCornerUVs[2], color);
      AddVertex(u1, w1, kCornerUVs[3], color);
      quad = {base, base + 1, base + 2, base + 3};
      AddQuadTriangles(indices);
    }
  }
  // Reached only by a build that was not overtaken; when no cell passed, the empty streams replace
  // the old grid.
  mesh->SetVertices(vertices);
  mesh->SetUV(uvs);
  mesh->SetColors(colors_);
  mesh->SetTriangles(std::span<const uint32_t>(indices), 0);
  mesh->RecalculateNormals();
}

void MyGridMesh::AddVertex(float u, float w, const Vector2& uv, const Color& color) {
  const float x = tileSize * (static_cast<float>(gridOriginX) + u);
  const float z = tileSize * (static_cast<float>(gridOriginZ) + w);
  // The height is sampled at the world position, then the vertex is stored relative to terrainPos.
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
  // The lower bound keeps the grid faintly visible: t = 0 gives alpha 0.06, t = 1 gives 0.6.
  if (auto material = renderer->material()) material->SetColor("_Color", Color(1, 1, 1, std::max(t, 0.1f) * 0.6f));
}
