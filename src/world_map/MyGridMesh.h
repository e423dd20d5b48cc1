#pragma once
// Grid overlay of the zoned terrain: one quad per grid cell of GridSize tiles that is on screen and that the
// scripts call placeable, coloured by the scripts. Built only while its object is active.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "world_map/MyDynamicMesh.h"

class MyGridMesh : public MyDynamicMesh {
 public:
  static constexpr float kInset = 0.00005f;  // tiles; neighbouring quads stay apart by twice this

  int32_t gridOriginX = 0;  // tiles
  int32_t gridOriginZ = 0;
  float tileSize = 1.0f;

  int32_t GridSize() const { return gridSize_; }
  // Sizes below 1 are taken as 1.
  void SetGridSize(int32_t size);

  void MoveTo(int32_t col, int32_t row) override;
  void ResetMesh(int32_t col, int32_t row) override;
  void SetActive(bool on);
  // The renderer's own material colour "_Color" = (1, 1, 1, max(t, 0.1) × 0.6).
  void SetAlpha(float t);

  const std::vector<engine::Color>& colors() const { return colors_; }

 private:
  void AddVertex(float u, float w, const engine::Vector2& uv, const engine::Color& color);

  int32_t gridSize_ = 1;
  int32_t gridSizeMinus1_ = 0;
  int32_t gridSizeMinus1x2_ = 0;
  std::unordered_map<int32_t, bool> placeable_;
  std::vector<engine::Color> colors_;
};
