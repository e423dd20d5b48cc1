#pragma once
// The island map's water plane at height 0: one vertex per window tile corner, coloured from the shore
// blend between the sea, shore and land colours and brightened by BrightRate. Its triangles are made once.
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "world_map/DynamicMesh.h"

class TerrainWater : public DynamicMesh {
 public:
  static constexpr engine::Color kSeaColor{0.0f, 104.0f / 255.0f, 35.0f / 255.0f, 1.0f};
  static constexpr engine::Color kLandColor{74.0f / 255.0f, 34.0f / 255.0f, 22.0f / 255.0f, 1.0f};
  static constexpr engine::Color kShoreColor{0.0f, 104.0f / 255.0f, 104.0f / 255.0f, 1.0f};

  float scaledTileSize = 1.0f;
  std::vector<engine::Color> colors;
  bool normalsSet = false;
  float BrightRate = 1.0f;

  // The colour of a shore blend before BrightRate.
  static engine::Color BlendColor(float blend);

  void OnInitiated() override;
  void MoveTo(int32_t originCol, int32_t originRow) override;
  // Keeps the mesh (triangles and normals stay); only the vertex lists start afresh.
  void ResetMesh(int32_t originCol, int32_t originRow) override;
  // Field "BrightRate".
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
