#pragma once
// Draws a world sprite as one item of the shared batch (RectsGroup) the sprite factory picks for its image,
// shader and queue offset; positions are moved into world space here.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Ref.h"
#include "visuals/Rects.h"
#include "visuals/RectsGroup.h"
#include "visuals/RenderForSprite.h"

class MySprite;

namespace Vantor::Sprites {

class BatchForSprite : public Rects, public RenderForSprite {
 public:
  explicit BatchForSprite(MySprite* sprite);

  // The sprite's gx x gy; 2 x gx x gy + 2 vertices always hold its (gx + 1) x (gy + 1).
  int Segments() const override;
  void FillVertices(std::span<engine::Vector3> positions) override;
  void FillUVs(std::span<engine::Vector2> uvs) override;
  void FillColor(std::span<engine::Color> colors) override;
  // The sprite's grid triangles.
  void AddTriangles(std::vector<int32_t>& triangles) override;

  void ChangeGrid() override;
  void Refresh() override;
  bool UpdateVertices() override;
  void UpdateLocalMatrix() override {}
  void UpdateMaterial() override;
  void Destroy() override;
  void Disable() override;

  RectsGroup* group() const { return group_.get(); }

  // Two triangles per cell of a gx x gy grid whose vertex (j, i) is start + j + i x (gx + 1).
  static void AddGridTriangles(int32_t start, int32_t gx, int32_t gy, std::vector<int32_t>& triangles);

 private:
  MySprite* sprite_;
  engine::Ref<RectsGroup> group_;
  // Positions brought up to date outside Refresh (GetBounds) still have to reach the batch.
  bool pendingPositions_ = false;
};

}  // namespace Vantor::Sprites
