/*
 * Holds the size of the battlefield, drives the grid mesh and answers visibility questions.
 * Initiate has to come first, as it sets the map edges and empties the span table.
 * UpdateVisibleRows then projects grid points through the camera and stores a column span per row;
 * the rectangle, grid and tile queries only read that table, so their answers are as old as its
 * last update. Until then nothing counts as visible.
 */
#include "tower_defence/TDTerrain.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "tower_defence/TDGridMesh.h"
#include "tower_defence/TDGroundMesh.h"

void TDTerrain::Initiate(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxMapSize || height > kMaxMapSize) {
    engine::Log::Error("TDTerrain.Initiate: a map side outside 0 to " + std::to_string(kMaxMapSize) + " is refused");
    return;
  }
  // The size and edges are set before the meshes are initiated, because the meshes are handed this
  // terrain.
  mapWidth = width;
  mapHeight = height;
  windowRows = 20;
  MinLeft = MinTop = 0;
  MaxRight = static_cast<float>(width);
  MaxBottom = static_cast<float>(height);
  if (groundMesh) groundMesh->Initiate(this);
  // The grid starts hidden and switched off: a fade or a switched-on grid of the previous map must not
  // leave it thinking it shows while its object is off.
  gridsActive = false;
  if (gridMesh) {
    gridMesh->Initiate(this);
    gridMesh->Hide();
  }
  // A span with equal ends means an empty row, so {0, 0} hides the row from the queries.
  visibleSpans.assign(static_cast<size_t>(windowRows), {0, 0});
  backSpans.assign(static_cast<size_t>(windowRows), {0, 0});
}

void TDTerrain::ActiveGrids() {
  // Repeated calls return here, so the fade is not started again on a grid that is already on.
  if (gridsActive) return;
  gridsActive = true;
  if (gridMesh) {
    gridMesh->FadeIn(-1);
    gridMesh->MoveTo();
  }
}

void TDTerrain::DeactiveGrids() {
  if (!gridsActive) return;
  gridsActive = false;
  if (gridMesh) gridMesh->FadeOut();
}

void TDTerrain::SwitchActiveGrids() {
  if (gridsActive)
    DeactiveGrids();
  else
    ActiveGrids();
}

bool TDTerrain::MoveTo(float x, float z) {
  UpdateWindow(x, z, false);
  return true;
}

void TDTerrain::UpdateWindow(float x, float z, bool /*force*/) {
  // A grid that is switched on already shows, so it is not flashed.
  if (gridsActive || !gridMesh) return;
  // The edge band is one tile wide on the far sides: on a map 40 wide, x from 39 up counts as the
  // edge, as does x at 0 or below.
  if (x <= MinLeft || x >= MaxRight - 1 || z <= MinTop || z >= MaxBottom - 1) {
    gridMesh->FadeIn(0.2f);
    gridMesh->MoveTo();
  }
}

bool TDTerrain::IsRectVisible(int left, int top, int width, int height) const {
  // In 64 bits, held to the int range: the rectangle is the scripts'.
  const auto clamp32 = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return IsRectInVisibleRows(clamp32(int64_t{left} - LeftGrid), clamp32(int64_t{top} - TopGrid),
                             clamp32(int64_t{width} + 2), clamp32(int64_t{height} + 2));
}

// Builds the new spans in the back table and swaps it in whole, so visibleSpans is never half
// filled. The back table is emptied first because the rows are merged into it.
void TDTerrain::UpdateVisibleRows() {
  backSpans.assign(static_cast<size_t>(windowRows), {0, 0});
  for (int r = 0; r < windowRows; ++r) UpdateVisibleRow(backSpans, r);
  std::swap(visibleSpans, backSpans);
}

// Finds the first unbroken run of visible points along one grid line and widens it by two columns
// on either side, within the window. Points 5 to 9 give the span 3 to 11.
void TDTerrain::UpdateVisibleRow(Spans& table, int row) const {
  int first = -1, last = -1;
  // Runs to windowRows inclusive, as 20 cells have 21 grid points along a side.
  for (int c = 0; c <= windowRows; ++c) {
    if (IsPointInViewport(static_cast<float>(c + LeftGrid), static_cast<float>(row + TopGrid))) {
      if (first < 0)
        first = c;
      else
        last = c;
    } else if (first >= 0) {
      break;
    }
  }
  if (first < 0) return;
  // Only one point was visible, so the run starts and ends there.
  if (last < 0) last = first;
  const int lo = std::max(0, first - 2);
  const int hi = std::min(windowRows, last + 2);
  // The line borders the cell row before it as well as its own, so both get the span. For row 0
  // the first call is ignored by the range check.
  MergeRowRange(table, row - 1, lo, hi);
  MergeRowRange(table, row, lo, hi);
}

void TDTerrain::MergeRowRange(Spans& table, int row, int lo, int hi) const {
  if (row < 0 || row >= windowRows || static_cast<size_t>(row) >= table.size()) return;
  auto& span = table[static_cast<size_t>(row)];
  // An empty span is replaced, since merging with its zeros would stretch the result to column 0.
  // Otherwise the two are joined: {3, 11} and {5, 14} become {3, 14}.
  if (span[0] == span[1]) {
    span = {lo, hi};
  } else {
    span = {std::min(span[0], lo), std::max(span[1], hi)};
  }
}

bool TDTerrain::IsPointInViewport(float x, float z) const {
  const engine::Camera* camera = myCamera.get();
  // Without a camera no point is visible, and an update leaves the rows empty.
  if (camera == nullptr) return false;
  const engine::Vector3 v = camera->WorldToViewportPoint(engine::Vector3(x, 0, z));
  // At scale 1 the accepted range is -0.1 to 1.1 on both axes, so points slightly off screen still
  // count.
  const float m = kViewportMargin * scaleFactor;
  return -m <= v.x && v.x <= 1 + m && -m <= v.y && v.y <= 1 + m;
}

bool TDTerrain::IsRectInVisibleRows(int col, int row, int width, int height) const {
  // Ends in 64 bits: the rectangle is the scripts'.
  const int64_t end = int64_t{row} + height;
  const int64_t colEnd = int64_t{col} + width;
  for (int r = std::max(row, 0); r < end && r < windowRows; ++r) {
    if (static_cast<size_t>(r) >= visibleSpans.size()) break;
    const auto& [first, last] = visibleSpans[static_cast<size_t>(r)];
    // Both ranges exclude their end here: a rectangle starting at column 11 does not meet the span
    // {3, 11}. The last test passes over empty rows.
    if (col < last && first < colEnd && first < last) return true;
  }
  return false;
}

bool TDTerrain::IsGridVisible(int col, int row) const {
  if (col < 0 || col >= windowRows || row < 0 || row >= windowRows) return false;
  if (static_cast<size_t>(row) >= visibleSpans.size()) return false;
  const auto& [first, last] = visibleSpans[static_cast<size_t>(row)];
  return first < last && first <= col && col <= last;
}

bool TDTerrain::IsTileVisible(float x, float z) const {
  // Halves go to the even neighbour; anything far outside the window is simply not visible.
  const double col = std::nearbyint(static_cast<double>(x) - LeftGrid);
  const double row = std::nearbyint(static_cast<double>(z) - TopGrid);
  // Written as a negated test so that NaN is refused too; the bound also keeps the casts to int in
  // range.
  if (!(std::fabs(col) < 1e6 && std::fabs(row) < 1e6)) return false;
  return IsGridVisible(static_cast<int>(col), static_cast<int>(row));
}

void TDTerrain::ReadSavedFields(const engine::SavedFields& fields) {
  LuaBehaviour::ReadSavedFields(fields);
  // A reference that is not among the saved fields keeps its present value.
  if (fields.Has("groundMesh")) groundMesh = fields.GetComponent<TDGroundMesh>("groundMesh");
  if (fields.Has("gridMesh")) gridMesh = fields.GetComponent<TDGridMesh>("gridMesh");
  if (fields.Has("myCamera")) myCamera = fields.GetComponent<engine::Camera>("myCamera");
}
