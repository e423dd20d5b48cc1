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

  // Asks the root's script "IsIntersect" and "GetGridColor" per cell; the script may move, re-initiate or
  // destroy the terrain meanwhile, which ends this build (a nested one has then built the grid).
  void MoveTo(int32_t col, int32_t row) override;
  void ResetMesh(int32_t col, int32_t row) override;
  void OnInitiated() override { ++builds_; }
  void SetActive(bool on);
  // The renderer's own material colour "_Color" = (1, 1, 1, max(t, 0.1) × 0.6).
  void SetAlpha(float t);

  const std::vector<engine::Color>& colors() const { return colors_; }

 private:
  void AddVertex(float u, float w, const engine::Vector2& uv, const engine::Color& color);

  int32_t gridSize_ = 1;
  int32_t gridSizeMinus1_ = 0;
  int32_t gridSizeMinus1x2_ = 0;
  std::unordered_map<int64_t, bool> placeable_;  // by window column + row × map width, in 64 bits
  std::vector<engine::Color> colors_;
  // Moves on with every reset and initiation, so a build that called a script can tell it was overtaken.
  uint64_t builds_ = 0;
};
