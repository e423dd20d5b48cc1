#pragma once
// Base of the batch items: keeps the start index, writes nothing by default and emits the strip
// triangles (vertex pairs, quad k between pairs k and k + 1).
#include <cstdint>
#include <span>
#include <vector>

#include "visuals/IRects.h"

class RectsGroup;

class Rects : public IRects {
 public:
  Rects() = default;
  Rects(const Rects&) = delete;
  Rects& operator=(const Rects&) = delete;
  // Leaves the group it is in, so the group never holds a dangling item.
  ~Rects() override;

  int StartIndex() const override { return startIndex_; }
  void SetStartIndex(int index) override { startIndex_ = index; }
  int Segments() const override = 0;
  void FillVertices(std::span<engine::Vector3> /*positions*/) override {}
  void FillUVs(std::span<engine::Vector2> /*uvs*/) override {}
  void FillColor(std::span<engine::Color> /*colors*/) override {}
  void FillUV2s(std::span<engine::Vector2> /*uv2s*/) override {}
  // With s = StartIndex, per quad (s, s+2, s+1) and (s+1, s+2, s+3), then s += 2.
  void AddTriangles(std::vector<int32_t>& triangles) override;

  bool IsInGroup() const { return startIndex_ >= 0; }
  // Joins or leaves `group` when the wanted state differs from IsInGroup.
  void SetInGroup(bool inGroup, RectsGroup* group);

 private:
  friend class RectsGroup;
  int32_t startIndex_ = -1;
  RectsGroup* joined_ = nullptr;  // the group holding this item; the group clears it when it goes first
};
