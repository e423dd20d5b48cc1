/*
 * Keeps a window of mesh cells round a followed ground position and decides which of them the
 * camera sees. Initiate must come first, since it sizes the window and both span buffers. SetScale
 * and MoveTo then only shift the origin and set the dirty flag; LateUpdate does the work, first
 * finding the visible columns of each row, then passing the origin to the ground and the grid.
 * Zone values, heights and visibility are computed on request from the stored parameters, while
 * grid colours and placeability come from the script.
 */
#include "world_map/MyTerrian.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaTable.h"
#include "engine/math/Mathf.h"
#include "foundation/Logger.h"
#include "world_map/MyGridMesh.h"
#include "world_map/MyTerrianMesh.h"

using engine::Mathf;

void MyTerrian::Initiate(int32_t cellsPerTile_, int32_t mapWidth_, int32_t mapHeight_,
                         std::vector<int32_t> zoneHalfWidths_, float tileSize_, int32_t borderTiles_,
                         int32_t windowCols_, int32_t windowRows_, int32_t maxScale_, float windowAnchor_,
                         float noiseScale_, int32_t GridSize_) {
  // A zero cell count or grid size would divide by zero in every later step.
  if (cellsPerTile_ < 1 || GridSize_ < 1)
    Logger::LogWarning("MyTerrian.Initiate: cellsPerTile and GridSize below 1 are taken as 1");
  // The window's cell and grid counts, the zones and the grid size within their caps.
  const int64_t perTile = std::max(cellsPerTile_, 1);
  // Widened to 64 bits so the products below cannot overflow before they are compared with the
  // caps. All checks come before the first member is written, so a refused call leaves the earlier
  // setup whole.
  const int64_t cols64 = std::max(windowCols_, 0), rows64 = std::max(windowRows_, 0);
  // With 4 cells per tile, 64 tiles make 256 cells and fit, while 65 make 260 and are refused.
  const bool cellsFit = perTile * cols64 <= kMaxWindowCells && perTile * rows64 <= kMaxWindowCells;
  // The absolute value makes the cap hold for a negative maxScale as well.
  const bool gridFits = std::abs(rows64 * maxScale_) <= kMaxGridCells && std::abs(cols64 * maxScale_) <= kMaxGridCells;
  if (!cellsFit || !gridFits || zoneHalfWidths_.size() > static_cast<size_t>(kMaxZones) || GridSize_ > kMaxGridSize) {
    Logger::LogError("MyTerrian.Initiate: the window, the zones or the grid size are too large");
    return;
  }
  cellsPerTile = std::max(cellsPerTile_, 1);
  mapWidth = mapWidth_;
  mapHeight = mapHeight_;
  zoneHalfWidths = std::move(zoneHalfWidths_);
  tileSize = tileSize_;
  borderTiles = borderTiles_;
  windowCols = std::max(windowCols_, 0);
  windowRows = std::max(windowRows_, 0);
  maxScale = maxScale_;
  windowAnchor = windowAnchor_;
  noiseScale = noiseScale_;
  GridSize = std::max(GridSize_, 1);

  groundUVScale = 0.04f / Scale;
  // Looked up once per Initiate. Without a camera UpdateVisibleRows leaves every row empty.
  camera = engine::Camera::main();
  cellSize = tileSize / static_cast<float>(cellsPerTile);
  mapCenterX = static_cast<float>(mapWidth) * 0.5f * tileSize;
  mapCenterZ = static_cast<float>(mapHeight) * 0.5f * tileSize;
  // One more than the cells of the tiles: 4 cells per tile and 20 tiles give 81.
  windowRowCount = cellsPerTile * windowRows + 1;
  windowColCount = cellsPerTile * windowCols + 1;
  zoneCount = static_cast<int32_t>(zoneHalfWidths.size());
  // Both buffers get the same length because UpdateVisibleRows swaps them. A default Span is
  // empty, so nothing counts as visible before the first update.
  visibleSpans.assign(static_cast<size_t>(windowRowCount), Span{});
  backSpans.assign(static_cast<size_t>(windowRowCount), Span{});
  initiated_ = true;

  // The meshes come last: the ground, for one, sizes its layers from zoneCount when it is
  // initiated.
  if (MyTerrianMesh* ground = groundMesh.get())
    ground->Initiate(groundUVScale, this, windowRowCount, windowColCount, 2);
  if (MyGridMesh* grid = gridMesh.get()) {
    grid->SetGridSize(GridSize);
    // Sized for the largest zoom, at which the window covers maxScale times as many tiles.
    grid->Initiate(1.0f, this, windowRows * maxScale, windowCols * maxScale, 1);
    grid->SetActive(false);
  }
}

void MyTerrian::SetScale(float scale, float x, float z) {
  zoomScale = std::min(scale, static_cast<float>(maxScale));
  // Forced, because a new zoom changes the size of every cell even if the origin numbers stay the
  // same.
  UpdateWindow(x, z, true);
}

bool MyTerrian::MoveTo(float x, float z) { return UpdateWindow(x, z, false); }

bool MyTerrian::GridShown() const {
  const MyGridMesh* grid = gridMesh.get();
  // A grid under an inactive parent counts as hidden too.
  return grid != nullptr && grid->gameObject() != nullptr && grid->gameObject()->activeInHierarchy();
}

void MyTerrian::ActiveGrids() {
  MyGridMesh* grid = gridMesh.get();
  if (!grid || GridShown()) return;
  grid->SetActive(true);
  // RefreshGrids skips a hidden grid, so its content may belong to an older origin and is built
  // anew here.
  grid->MoveTo(originCol, originRow);
}

void MyTerrian::DeactiveGrids() {
  if (GridShown()) gridMesh->SetActive(false);
}

void MyTerrian::RefreshGrids() {
  if (GridShown()) gridMesh->MoveTo(originCol, originRow);
}

float MyTerrian::CalY(float x, float z) const {
  // Noise from 0 to 1 maps to heights from 0.05 to 0.25. The result depends only on the world
  // position and noiseScale, so ground and grid vertices at the same point get the same height.
  if (noiseScale != 0.0f) return Mathf::PerlinNoise(noiseScale * x, noiseScale * z) * 0.2f + 0.05f;
  return 0.1f;
}

float MyTerrian::GetColorIndex(int32_t cellX, int32_t cellZ) const {
  // Cell numbers count from the map's corner and ignore the zoom: cell 10 at cellSize 0.5 lies at
  // 5.
  return GetZoneValue(static_cast<float>(cellX) * cellSize, static_cast<float>(cellZ) * cellSize);
}

engine::Color MyTerrian::GetGridColor(int32_t tileX, int32_t tileZ) {
  if (tileX < 0 || tileZ < 0 || tileX >= mapWidth || tileZ >= mapHeight) return engine::Color::white;
  const engine::LuaValue answer = CallMethod("GetGridColor", tileX, tileZ);
  // An answer that is not a colour falls through to white.
  if (const engine::Color* color = answer.As<engine::Color>()) return *color;
  return engine::Color::white;
}

bool MyTerrian::IsRectVisible(int32_t tileX, int32_t tileZ, int32_t width, int32_t height) const {
  const float perTile = static_cast<float>(cellsPerTile);
  const float k = perTile / zoomScale;
  // The start is rounded down and the size widened by two cells, so rounding errs towards visible.
  // With 2 cells per tile, zoom 1 and originCol 10, tile 7 with width 3 starts at window column 4
  // and is 8 wide.
  return IsRectInVisibleRows(
      Mathf::FloorToInt(static_cast<float>(tileX) * perTile / zoomScale - static_cast<float>(originCol)),
      Mathf::FloorToInt(static_cast<float>(tileZ) * perTile / zoomScale - static_cast<float>(originRow)),
      Mathf::CeilToInt(static_cast<float>(width) * k + 2.0f), Mathf::CeilToInt(k * static_cast<float>(height) + 2.0f));
}

int32_t MyTerrian::LeftGrid() const {
  return Mathf::SaturatingToInt(static_cast<float>(originCol) * zoomScale / static_cast<float>(cellsPerTile));
}

int32_t MyTerrian::TopGrid() const {
  return Mathf::SaturatingToInt(static_cast<float>(originRow) * zoomScale / static_cast<float>(cellsPerTile));
}

// The larger of the two axis distances makes the zones square, and the first zone that contains
// the point wins, so the half widths must run from innermost to outermost. Take half widths 10,
// 20, 30 and tileSize 1: at distance 19 zone 1 gives t = 0.5 and the value 2.5; at distance 15 the
// ramp is over and the value is 3. The ground mesh subdivides cells whose value has a fraction.
float MyTerrian::GetZoneValue(float x, float z) const {
  const int32_t n = zoneCount;
  if (n == 0) return 0.0f;
  const float dx = std::fabs(x - mapCenterX);
  const float dz = std::fabs(z - mapCenterZ);
  for (int32_t i = 0; i < n; ++i) {
    const float h = static_cast<float>(zoneHalfWidths[static_cast<size_t>(i)]);
    if (dx <= h && dz <= h) {
      const float t = (h - std::max(dx, dz)) / (tileSize * 2.0f);
      return t < 1.0f ? t + static_cast<float>(n - i) : static_cast<float>(n - i + 1);
    }
  }
  return 0.0f;
}

float MyTerrian::GetZoneAlpha(float x, float z) const {
  const float d = std::max(std::fabs(x - mapCenterX), std::fabs(z - mapCenterZ));
  for (int32_t i = 0; i < zoneCount; ++i) {
    // Measured to both sides of an edge: with half width 20 and tileSize 1, distances 19 and 21
    // both give 0.5. Where two edges lie close together, the inner one decides.
    const float r = std::fabs((d - static_cast<float>(zoneHalfWidths[static_cast<size_t>(i)])) / (tileSize * 2.0f));
    if (r < 1.0f) return r;
  }
  return 1.0f;
}

bool MyTerrian::IsGridVisible(int32_t col, int32_t row) const {
  if (col < 0 || col >= windowColCount || row < 0 || row >= windowRowCount) return false;
  if (static_cast<size_t>(row) >= visibleSpans.size()) return false;
  const Span& span = visibleSpans[static_cast<size_t>(row)];
  // A span of a single column counts as empty, as it does when the ground mesh is built.
  return span.first < span.last && span.first <= col && col <= span.last;
}

bool MyTerrian::IsTileVisible(int32_t tileX, int32_t tileZ) const {
  const float perTile = static_cast<float>(cellsPerTile);
  // Tests the window cell nearest to the tile's lower corner, not the whole tile.
  return IsGridVisible(
      Mathf::RoundToInt(static_cast<float>(tileX) * perTile / zoomScale - static_cast<float>(originCol)),
      Mathf::RoundToInt(static_cast<float>(tileZ) * perTile / zoomScale - static_cast<float>(originRow)));
}

bool MyTerrian::IsGridPlaceable(int32_t tileX, int32_t tileZ) {
  if (tileX < 0 || tileZ < 0 || tileX >= mapWidth || tileZ >= mapHeight) return false;
  // A true answer means that the grid cell may be drawn.
  return CallMethod("IsIntersect", tileX, tileZ).AsBool();
}

bool MyTerrian::IsRectInVisibleRows(int32_t col, int32_t row, int32_t width, int32_t height) const {
  // In 64 bits, so a large row plus height cannot overflow. Rows before the window are skipped by
  // starting at 0.
  const int64_t end = static_cast<int64_t>(row) + height;
  for (int64_t r = std::max<int64_t>(row, 0); r < end && r < windowRowCount; ++r) {
    if (static_cast<size_t>(r) >= visibleSpans.size()) break;
    const Span& span = visibleSpans[static_cast<size_t>(r)];
    if (col < span.last && span.first < static_cast<int64_t>(col) + width && span.first < span.last) return true;
  }
  return false;
}

bool MyTerrian::IsPointInViewport(float x, float z) const {
  const engine::Camera* cam = camera.get();
  if (!cam) return false;
  return InViewport(cam->WorldToViewportMapping(), x, z);
}

bool MyTerrian::InViewport(const engine::Camera::ViewportMapping& view, float x, float z) {
  const engine::Vector3 v = view(engine::Vector3(x, 0.0f, z));
  // The margins let cells slightly off screen count as visible; they are wide at the sides and
  // below, and narrow at the top. The point is taken at height 0, whatever the noise says.
  return v.x >= -0.12f && v.x <= 1.12f && v.y >= -0.096f && v.y <= 1.012f;
}

bool MyTerrian::UpdateWindow(float x, float z, bool forced) {
  const float s = cellSize * zoomScale;
  // Places the window so that windowAnchor of it lies before the followed position. With s = 1, x
  // = 100, 81 columns and anchor 0.5, the origin is floor(100 - 40.5) = 59.
  const int32_t col = Mathf::FloorToInt(x / s - static_cast<float>(windowColCount) * windowAnchor);
  const int32_t row = Mathf::FloorToInt(z / s - static_cast<float>(windowRowCount) * windowAnchor);
  // Movement within the same cell changes nothing, not even the transform.
  if (!forced && col == originCol && row == originRow) return false;
  originCol = col;
  originRow = row;
  // The meshes store their vertices relative to the root, so moving it makes the rebuild requested
  // below necessary.
  transform()->SetPosition(engine::Vector3(x, 0.0f, z));
  dirty = true;
  return true;
}

void MyTerrian::UpdateVisibleRows() {
  // One camera pose for the whole window.
  const engine::Camera* cam = camera.get();
  const engine::Camera::ViewportMapping view =
      cam ? cam->WorldToViewportMapping() : engine::Camera::ViewportMapping();
  // UpdateVisibleRow writes only rows that show something; without this, a row could keep a span
  // from an earlier update.
  std::fill(backSpans.begin(), backSpans.end(), Span{});
  for (int32_t r = 0; r < windowRowCount && static_cast<size_t>(r) < backSpans.size(); ++r)
    UpdateVisibleRow(r, cam ? &view : nullptr);
  // Swapped after the last row, so readers never meet a half-filled set.
  visibleSpans.swap(backSpans);
}

void MyTerrian::UpdateVisibleRow(int32_t row, const engine::Camera::ViewportMapping* view) {
  const float s = cellSize * zoomScale;
  // Cells are tested at their centres: row 3 with originRow 20 and s = 1 gives z = 23.5.
  const float z = s * (static_cast<float>(int64_t{row} + originRow) + 0.5f);
  int32_t first = -1;
  int32_t last = -1;
  for (int32_t c = 0; c < windowColCount; ++c) {
    const bool visible = view && InViewport(*view, s * (static_cast<float>(int64_t{c} + originCol) + 0.5f), z);
    if (visible) {
      if (first < 0)
        first = last = c;
      else
        last = c;
    } else if (first >= 0) {
      // A row holds one unbroken run of visible columns, so the first miss after a hit ends the
      // search.
      break;
    }
  }
  if (first >= 0) backSpans[static_cast<size_t>(row)] = Span{first, last};
}

void MyTerrian::BindTable(const engine::LuaTable& table) {
  LuaBehaviour::BindTable(table);
  table.Set("terrian", engine::LuaValue(static_cast<engine::Object*>(this)));
}

void MyTerrian::LateUpdate() {
  // The script runs first, so a move it makes here is built in the same frame.
  LuaBehaviour::LateUpdate();
  if (!dirty) return;
  // Cleared first: the grid asks the script, which may move the window again, and that asks for the next
  // rebuild.
  dirty = false;
  // Must precede both meshes: the ground reads visibleSpans directly and the grid through
  // IsTileVisible.
  UpdateVisibleRows();
  if (MyTerrianMesh* ground = groundMesh.get()) ground->MoveTo(originCol, originRow);
  RefreshGrids();
}

void MyTerrian::ReadSavedFields(const engine::SavedFields& fields) {
  LuaBehaviour::ReadSavedFields(fields);
  // A field missing from the saved data leaves the present reference alone; Scale does the same
  // through its default.
  if (fields.Has("groundMesh")) groundMesh = fields.GetComponent<MyTerrianMesh>("groundMesh");
  if (fields.Has("gridMesh")) gridMesh = fields.GetComponent<MyGridMesh>("gridMesh");
  Scale = fields.GetFloat("Scale", Scale);
}
