#pragma once
// An item of a batch mesh (RectsGroup): a strip of `Segments` quads owning 2 x Segments + 2 consecutive
// vertices of its group from `StartIndex` on, which writes its own streams and triangles when asked.
// The group keeps a plain pointer: an item leaves its group before it goes (Rects does so by itself).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class IRects {
 public:
  virtual ~IRects() = default;

  // Quads of the item; must not change while the item is in a group (leave, resize, rejoin).
  virtual int Segments() const = 0;
  // First vertex in the group; -1 while in no group.
  virtual int StartIndex() const = 0;
  // Written only by the group.
  virtual void SetStartIndex(int index) = 0;
  // Each writes at most 2 x Segments + 2 entries of the group's array from StartIndex on.
  virtual void FillVertices(std::span<engine::Vector3> positions) = 0;
  virtual void FillUVs(std::span<engine::Vector2> uvs) = 0;
  virtual void FillUV2s(std::span<engine::Vector2> uv2s) = 0;
  virtual void FillColor(std::span<engine::Color> colors) = 0;
  // Appends the item's triangles as absolute vertex indices.
  virtual void AddTriangles(std::vector<int32_t>& triangles) = 0;
};
