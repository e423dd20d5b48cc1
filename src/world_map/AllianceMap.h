#pragma once
// Alliance territory as a per-tile neighbour code over a mask of 4 × the window's tiles, built from the
// scripts' tile rectangles; answers the tint strength (0 outside, rising over the outer ring of tiles, 1
// inside) at a world point. Rectangles that touch merge, so only the outline of their union fades.
// Built on the main thread; a copy serves readers on other threads.
#include <cstddef>
#include <cstdint>
#include <vector>

class AllianceMap {
 public:
  static constexpr int32_t kNoMin = 1000000;
  static constexpr int32_t edgeCodes[8] = {42, 70, 25, 133, 110, 157, 59, 199};

  AllianceMap(int32_t windowRows, int32_t windowCols);

  // Caps on one build, whose rectangles come from the scripts: the sort is n log n in the count (the largest
  // list sorts within a few milliseconds), the rasterisation visits every mask cell each rectangle covers (a
  // full window's mask is 1024 x 1024 at most).
  static constexpr size_t kMaxRects = 32768;
  static constexpr int64_t kMaxCellVisits = int64_t{1} << 24;

  // Rectangles as x, y, width, height in tiles (a trailing partial group is ignored); sorted in place.
  // False when nothing changed, and when the rectangles pass a cap (then nothing changes either).
  bool Build(std::vector<int32_t>& rects);
  float GetAlpha(float x, float z, float tileSize) const;
  // 0 outside the mask.
  int32_t GetCellCode(int32_t tileX, int32_t tileZ) const;

  bool changed = false;

  int32_t maskRows() const { return maskRows_; }
  int32_t maskCols() const { return maskCols_; }
  int32_t maskMinX() const { return maskMinX_; }
  int32_t maskMinZ() const { return maskMinZ_; }

 private:
  int32_t* CellAt(int64_t col, int64_t row);
  void MergeBorderCell(int64_t col, int64_t row, bool firstRow, bool lastRow, bool firstCol, bool lastCol);

  int32_t maskRows_;
  int32_t maskCols_;
  std::vector<int32_t> cells_;
  int32_t maskMinX_ = kNoMin;
  int32_t maskMinZ_ = kNoMin;
  std::vector<int32_t> lastRects_;
};
