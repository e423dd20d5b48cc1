/*
 * Builds a flat, coloured vertex grid for the water. OnInitiated makes the triangle list once from
 * the grid's size. After that MoveTo refills positions and colours for the window's new origin and
 * uploads them with the unchanged indices.
 */
#include "world_map/TerrainWater.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"
#include "world_map/Terrian.h"

// Expects b from -1 to 1, so that the two weights add up to 1: b = -0.25 gives a quarter sea and
// three quarters shore colour.
engine::Color TerrainWater::BlendColor(float b) {
  if (b < 0.0f) return kSeaColor * -b + kShoreColor * (b + 1.0f);
  if (b > 0.0f) return kLandColor * b + kShoreColor * (1.0f - b);
  return kShoreColor;
}

void TerrainWater::OnInitiated() {
  normalsSet = false;  // a new mesh
  indices.clear();
  const uint32_t stride = static_cast<uint32_t>(cols) + 1;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) {
      const auto v = [&](int32_t a, int32_t b) { return static_cast<uint32_t>(a) * stride + static_cast<uint32_t>(b); };
      indices.insert(indices.end(), {v(i, j), v(i + 1, j), v(i, j + 1), v(i, j + 1), v(i + 1, j), v(i + 1, j + 1)});
    }
  }
}

void TerrainWater::ResetMesh(int32_t /*originCol*/, int32_t /*originRow*/) {
  if (const Terrian* root = Root()) terrainPos = root->transform()->position();
  vertices.clear();
  colors.clear();
}

void TerrainWater::MoveTo(int32_t col, int32_t row) {
  ResetMesh(col, row);
  const Terrian* root = Root();
  if (!root || !mesh) return;
  scaledTileSize = root->tileSize * root->zoomScale;
  // The origin counts window cells while this grid has one quad per tile: with 4 cells per tile,
  // column 42 starts at tile 10.
  const int32_t tx0 = col / root->cellsPerTile, tz0 = row / root->cellsPerTile;
  for (int32_t i = 0; i <= rows; ++i) {
    for (int32_t j = 0; j <= cols; ++j) {
      const float x = static_cast<float>(int64_t{tx0} + j) * scaledTileSize;
      const float z = static_cast<float>(int64_t{tz0} + i) * scaledTileSize;
      vertices.push_back(engine::Vector3(x, 0.0f, z) - terrainPos);
      colors.push_back(BlendColor(root->GetShoreBlend(x, z)) * BrightRate);
    }
  }
  mesh->SetVertices(vertices);
  mesh->SetColors(colors);
  mesh->SetTriangles(std::span<const uint32_t>(indices), 0);
  // The plane never tilts and its vertex count is fixed by rows and cols, so one upload of normals
  // lasts until OnInitiated.
  if (!normalsSet) {
    mesh->SetNormals(std::vector<engine::Vector3>(vertices.size(), engine::Vector3(0.0f, 1.0f, 0.0f)));
    normalsSet = true;
  }
}

void TerrainWater::ReadSavedFields(const engine::SavedFields& fields) {
  DynamicMesh::ReadSavedFields(fields);
  BrightRate = fields.GetFloat("BrightRate", BrightRate);
}
