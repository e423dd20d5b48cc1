/*
 * Shapes the island from noise and keeps a window of cells around one ground point. Initiate
 * checks and stores the sizes, derives the shape constants and then starts the child meshes.
 * SetScale and MoveTo go through UpdateWindow, which sets the window's origin and marks it dirty;
 * BuildAlliance can mark it too. LateUpdate then runs one Rebuild for the changes gathered so far,
 * which finds the visible span of each row and hands the origin to the meshes. The row visibility
 * queries read those spans, so they reflect the last rebuild, while height and shore queries
 * compute from the shape directly.
 */
#include "world_map/Terrian.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "foundation/Logger.h"
#include "foundation/MyPacker.h"
#include "march/UpdateManager.h"
#include "resources/BundleManager.h"
#include "world_map/GridMesh.h"
#include "world_map/TerrainBoundary.h"
#include "world_map/TerrainWater.h"
#include "world_map/TerrianMesh.h"

using engine::Mathf;

// Height rises gently with the noise up to heightBreak and steeply above it; slopeOffset makes
// both lines meet there. With Scale 1 and a break of 0.8, noise 0.8 gives 8 on the low line and 64
// - 56 = 8 on the high one. heightOffset lowers that to 7 and Compress flattens it to 0.6 + 6.4 *
// 0.2 = 1.88.
float TerrianShape::CalY(float x, float z) const {
  const float n = Mathf::PerlinNoise(x * heightNoiseFreq, z * heightNoiseFreq);
  float h = n < heightBreak ? n * lowSlope : n * highSlope + slopeOffset;
  h += heightOffset;
  return Compress(h);
}

// The distance is the larger of the two axis distances, so the outline starts as a square round
// the map centre. Inside it the result is above 1; outside, noise decides between shore and sea.
float TerrianShape::GetLandFactor(float x, float z) const {
  const float dx = std::fabs(x - mapCenterX);
  const float dz = std::fabs(z - mapCenterZ);
  const float d = std::max(dx, dz);
  if (dx < landHalfSize && dz < landHalfSize) {
    // Two tiles in from the edge t reaches 1 and the land is a constant 1.2. Nearer the edge the
    // result stays just above 1: t = 0.5 with noise 0.7 gives m = 0.75 and a factor of 1.0375.
    const float t = (landHalfSize - d) / (2.0f * tileSize);
    if (t >= 1.0f) return 1.2f;
    const float p = Mathf::PerlinNoise(x * landNoiseFreq, z * landNoiseFreq);
    const float m = t * (p + p + 0.1f);
    return std::max(t, m) * 0.05f + 1.0f;
  }
  float b = std::min(1.0f, Mathf::PerlinNoise(x * seaNoiseFreq, z * seaNoiseFreq)) * 1.6f - 0.6f;
  // Falls from 1 at the square's edge to 0 eight tiles out, where the plain noise takes over.
  const float a = (d - landHalfSize) / (tileSize * -8.0f) + 1.0f;
  if (a <= 0.0f) return b;
  // Softens low noise close to the square, so that the land does not drop straight into open sea:
  // at a = 1, noise 0 gives b = -0.6, softened to -0.28, and adding 0.3 leaves 0.02, still in the
  // shore band.
  if (b < -0.2f) b = (b + 0.2f) * 0.2f - 0.2f;
  return a * 0.2f * 1.5f + b;
}

float TerrianShape::GetShoreBlend(float x, float z) const {
  const float f = GetLandFactor(x, z);
  if (f < 0.0f) return std::max(f / 0.05f, -1.0f);
  if (f <= 1.0f) return 0.0f;
  return std::min((f - 1.0f) / 0.05f, 1.0f);
}

// The size checks come before the first member is written, so a refused call leaves an earlier
// setup as it was.
void Terrian::Initiate(int32_t cellsPerTile_, int32_t mapWidth_, int32_t mapHeight_, int32_t centerSize_,
                       int32_t landSize_, float tileSize_, int32_t borderTiles_, int32_t windowCols_,
                       int32_t windowRows_, int32_t maxScale_, float seaLevel, float windowAnchor_) {
  // Scripts pass it; the meshes divide window cells by it.
  if (cellsPerTile_ < 1) Logger::LogWarning("Terrian.Initiate: cellsPerTile below 1 is taken as 1");
  const int64_t perTile = std::max(cellsPerTile_, 1);
  // The window's cell and grid counts, within their caps (the territory mask has 4 x 4 per tile).
  const int64_t cols64 = windowCols_, rows64 = windowRows_;
  for (const int64_t count : {perTile * cols64, perTile * rows64}) {
    if (count < INT32_MIN || count > kMaxWindowCells) {
      Logger::LogError("Terrian.Initiate: the window is too large");
      return;
    }
  }
  for (const int64_t count : {rows64 * maxScale_, cols64 * maxScale_}) {
    if (count < INT32_MIN || count > kMaxGridCells) {
      Logger::LogError("Terrian.Initiate: the window is too large");
      return;
    }
  }
  cellsPerTile = static_cast<int32_t>(perTile);
  mapWidth = mapWidth_;
  mapHeight = mapHeight_;
  centerSize = centerSize_;
  landSize = landSize_;
  tileSize = tileSize_;
  borderTiles = borderTiles_;
  windowCols = windowCols_;
  windowRows = windowRows_;
  maxScale = maxScale_;
  windowAnchor = windowAnchor_;

  // The constants are derived from Scale here and not updated later, so Scale has to be loaded
  // before this call. Frequencies are divided by it and slopes multiplied, which stretches the
  // relief in width and height alike.
  shape.Scale = Scale;
  shape.heightNoiseFreq = 0.03f / Scale;
  shape.seaNoiseFreq = 0.005f / Scale;
  shape.landNoiseFreq = 0.05f / Scale;
  groundUVScale = 0.04f / Scale;
  shape.lowSlope = 10.0f * Scale;
  shape.highSlope = 80.0f * Scale;
  camera = engine::Camera::main();
  windowColCount = cellsPerTile * windowCols + 1;
  windowRowCount = cellsPerTile * windowRows + 1;
  cellSize = tileSize / static_cast<float>(cellsPerTile);
  shape.tileSize = tileSize;
  shape.mapCenterX = static_cast<float>(mapWidth) * 0.5f * tileSize;
  shape.mapCenterZ = static_cast<float>(mapHeight) * 0.5f * tileSize;
  // Two tiles more on each side than landSize asks for. GetLandFactor uses them for its ramp, so
  // the full land still covers the requested size.
  shape.landHalfSize = tileSize + tileSize + static_cast<float>(landSize) * tileSize * 0.5f;
  // In 64 bits: map and centre sizes are the scripts'; the bounds saturate.
  const auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  // Half-open tile range: a map 100 wide with a centre of 10 gives 45 to 55, so tiles 45 to 54
  // belong to the centre.
  const int64_t minX = (int64_t{mapWidth} - centerSize) / 2, minZ = (int64_t{mapHeight} - centerSize) / 2;
  centerMinX = clamp32(minX);
  centerMaxX = clamp32(minX + centerSize);
  centerMinZ = clamp32(minZ);
  centerMaxZ = clamp32(minZ + centerSize);
  const float cols = static_cast<float>(windowCols), rows = static_cast<float>(windowRows);
  const float border = static_cast<float>(borderTiles);
  // At zoom 1 with an anchor of 0.5, these are the focus positions where the window reaches
  // borderTiles past the map edge: 20 columns and a border of 2 put the lower one at 8 tiles.
  edgeMinX = (cols * 0.5f - border) * tileSize;
  edgeMaxX = (border + (static_cast<float>(mapWidth) - cols * 0.5f)) * tileSize;
  edgeMinZ = (rows * 0.5f - border) * tileSize;
  edgeMaxZ = (border + (static_cast<float>(mapHeight) - rows * 0.5f)) * tileSize;
  SetupHeightCurve(seaLevel);
  allianceMap = std::make_unique<AllianceMap>(windowRows, windowCols);
  // Negative window counts pass the checks above; without the max they would turn into a huge size
  // here.
  visibleSpans.assign(static_cast<size_t>(std::max(windowRowCount, 0)), {0, 0});
  backSpans.assign(visibleSpans.size(), {0, 0});
  initiated = true;

  if (TerrianMesh* ground = groundMesh.get()) ground->Initiate(groundUVScale, this, windowRowCount, windowColCount, 2);
  if (TerrainWater* w = water.get()) w->Initiate(1.0f, this, windowRows + 1, windowCols + 1, 1);
  if (GridMesh* grid = gridMesh.get()) {
    grid->Initiate(1.0f, this, windowRows * maxScale, windowCols * maxScale, 1);
    if (grid->gameObject()) grid->gameObject()->SetActive(false);
  }
}

// Needs the slopes to be set already, and heightKnee before validMax, because Compress reads it.
// With Scale 1 and a break of 0.8, the top of the gentle slope compresses to 1.88 and validMax
// becomes 2.38. validMin rejects ground whose noise is below 0.1, where heightOffset pulls the
// height under 0.
void Terrian::SetupHeightCurve(float seaLevel) {
  shape.heightBreak = std::max(0.8f, 1.0f - seaLevel);
  shape.validMin = 0.0f;
  shape.slopeOffset = shape.heightBreak * (shape.lowSlope - shape.highSlope);
  shape.heightOffset = -0.1f * shape.lowSlope;
  shape.heightKnee = Scale * 0.6f;
  shape.validMax = shape.Compress(shape.heightBreak * shape.highSlope + shape.slopeOffset + shape.heightOffset) +
                   Scale * 0.5f;
}

// Forced, because a new zoom changes the cell size even when the origin comes out the same.
void Terrian::SetScale(float scale, float x, float z) {
  zoomScale = std::min(scale, static_cast<float>(maxScale));
  UpdateWindow(x, z, true);
}

// True means the origin changed and a rebuild is due; a move within the same cell leaves the
// window and the transform as they are.
bool Terrian::MoveTo(float x, float z) { return UpdateWindow(x, z, false); }

// Moves the overlay at once, since no rebuild may be pending to do it. While the flag is set,
// UpdateWindow does not start its own fade near the map edge.
void Terrian::ActiveGrids() {
  if (gridsActive) return;
  gridsActive = true;
  if (GridMesh* grid = gridMesh.get()) {
    grid->FadeIn(-1.0f);
    grid->MoveTo(originCol, originRow);
  }
}

void Terrian::DeactiveGrids() {
  if (!gridsActive) return;
  gridsActive = false;
  if (GridMesh* grid = gridMesh.get()) grid->FadeOut();
}

// Samples the corners, edge middles and centre of the tile; one height out of range rejects it.
// The negated test also rejects NaN.
bool Terrian::IsGridValid(int32_t tileX, int32_t tileZ) const {
  const float x0 = static_cast<float>(tileX) * tileSize, z0 = static_cast<float>(tileZ) * tileSize;
  const float t = tileSize, h = t * 0.5f;
  const float xs[3] = {x0, x0 + h, x0 + t};
  const float zs[3] = {z0, z0 + h, z0 + t};
  for (float z : zs) {
    for (float x : xs) {
      const float y = CalY(x, z);
      if (!(y >= shape.validMin && y <= shape.validMax)) return false;
    }
  }
  return true;
}

bool Terrian::IsValid(float x, float z) const {
  const float y = CalY(x, z);
  return shape.validMin <= y && y <= shape.validMax;
}

// Answers 0 for sea, 1 for the shore band and 2 for land. -1 stands for the two narrow strips
// beside the band, where the shore blend is in transition, and for exactly 0 or 1. Cells here are
// unzoomed.
int32_t Terrian::GetColorIndex(int32_t cellX, int32_t cellZ) const {
  const float f = GetLandFactor(static_cast<float>(cellX) * cellSize, static_cast<float>(cellZ) * cellSize);
  if (f < -0.05f) return 0;
  if (f > 1.05f) return 2;
  if (f > 0.0f && f < 1.0f) return 1;
  return -1;
}

// Converts tiles to window cells: with 4 cells per tile, zoom 2 and origin 15, tile 10 starts at
// 20 - 15 = 5, and 3 tiles become 6 + 2 = 8 cells. The two extra cells cover the fraction lost by
// rounding the start down.
bool Terrian::IsRectVisible(int32_t tileX, int32_t tileZ, int32_t width, int32_t height) const {
  const float k = static_cast<float>(cellsPerTile) / zoomScale;
  const float cpt = static_cast<float>(cellsPerTile);
  return IsRectInVisibleRows(
      Mathf::FloorToInt(static_cast<float>(tileX) * cpt / zoomScale - static_cast<float>(originCol)),
      Mathf::FloorToInt(static_cast<float>(tileZ) * cpt / zoomScale - static_cast<float>(originRow)),
      Mathf::CeilToInt(static_cast<float>(width) * k + 2.0f), Mathf::CeilToInt(k * static_cast<float>(height) + 2.0f));
}

TerrainBoundary* Terrian::CreateBoundary(std::string_view assetName, float bandWidth, float jitter, int32_t divisions,
                                         float insideThick) {
  auto prefab = BundleManager::Instance().GetAsset<engine::ObjectTemplate>(assetName);
  if (!prefab) {
    engine::Log::Warning("Terrian.CreateBoundary: no object template " + std::string(assetName));
    return nullptr;
  }
  engine::GameObject* instance = prefab->Instantiate();
  TerrainBoundary* boundary = instance ? instance->GetComponent<TerrainBoundary>() : nullptr;
  if (!boundary) {
    engine::Log::Warning("Terrian.CreateBoundary: " + std::string(assetName) + " has no TerrainBoundary");
    // The instance already exists at this point, so it has to be destroyed or it would stay behind
    // unused.
    if (instance) engine::Object::Destroy(instance);
    return nullptr;
  }
  boundary->Setup(groundMesh.get(), bandWidth, jitter, divisions, insideThick);
  return boundary;
}

void Terrian::BuildAlliance(const Vantor::StringBytes& bytes) {
  if (!allianceMap) return;  // before Initiate there is no map to build
  std::vector<int32_t> rects = Vantor::MyPacker::UnpackToInts(bytes);
  if (rects.size() / 4 > AllianceMap::kMaxRects) {
    Logger::LogError("Terrian.BuildAlliance: more than " + std::to_string(AllianceMap::kMaxRects) + " rectangles");
    return;
  }
  if (allianceMap->Build(rects)) dirty = true;
}

// The window's origin in tiles: column 40 at zoom 2 with 4 cells per tile is tile 20.
int32_t Terrian::LeftGrid() const {
  return Mathf::SaturatingToInt(static_cast<float>(originCol) * zoomScale / static_cast<float>(cellsPerTile));
}

int32_t Terrian::TopGrid() const {
  return Mathf::SaturatingToInt(static_cast<float>(originRow) * zoomScale / static_cast<float>(cellsPerTile));
}

float Terrian::GetAllianceAlpha(float x, float z) const {
  return allianceMap ? allianceMap->GetAlpha(x, z, tileSize) : 0.0f;
}

// The script is asked last, so tiles outside the map, on bad ground or in the centre are refused
// without a call into Lua.
bool Terrian::IsGridPlaceable(int32_t tileX, int32_t tileZ) {
  if (tileX < 0 || tileZ < 0 || tileX >= mapWidth || tileZ >= mapHeight) return false;
  if (!IsGridValid(tileX, tileZ)) return false;
  if (centerMinX <= tileX && tileX < centerMaxX && centerMinZ <= tileZ && tileZ < centerMaxZ) return false;
  return !CallMethod("IsIntersect", engine::LuaValue(tileX), engine::LuaValue(tileZ)).AsBool();
}

bool Terrian::IsTileVisible(int32_t tileX, int32_t tileZ) const {
  const float cpt = static_cast<float>(cellsPerTile);
  const int32_t col = Mathf::RoundToInt(static_cast<float>(tileX) * cpt / zoomScale - static_cast<float>(originCol));
  const int32_t row = Mathf::RoundToInt(static_cast<float>(tileZ) * cpt / zoomScale - static_cast<float>(originRow));
  return IsGridVisible(col, row);
}

// UpdateVisibleRow writes {0, 0} for a row with nothing in view, so a span counts when its first
// column is below its last.
bool Terrian::IsGridVisible(int32_t col, int32_t row) const {
  if (col < 0 || col >= windowColCount || row < 0 || row >= windowRowCount) return false;
  if (static_cast<size_t>(row) >= visibleSpans.size()) return false;
  const auto& span = visibleSpans[static_cast<size_t>(row)];
  return span[0] < span[1] && span[0] <= col && col <= span[1];
}

// One overlapping row is enough. The ends are computed in 64 bits so that large script values
// cannot overflow the sums.
bool Terrian::IsRectInVisibleRows(int32_t col, int32_t row, int32_t width, int32_t height) const {
  const int64_t end = static_cast<int64_t>(row) + height;
  const int64_t colEnd = static_cast<int64_t>(col) + width;
  for (int64_t r = std::max<int64_t>(row, 0); r < end && r < static_cast<int64_t>(visibleSpans.size()); ++r) {
    if (r >= windowRowCount) break;
    const auto& span = visibleSpans[static_cast<size_t>(r)];
    if (col < span[1] && span[0] < colEnd && span[0] < span[1]) return true;
  }
  return false;
}

bool Terrian::IsPointInViewport(float x, float z) const {
  const engine::Camera* cam = camera.get();
  if (!cam) return false;
  return InViewport(cam->WorldToViewportMapping(), x, z);
}

// The viewport runs from 0 to 1 on both axes. The margins also admit points just off screen: 12%
// left and right, 9.6% below and 1.2% above. The point is taken at height 0, whatever the terrain
// there.
bool Terrian::InViewport(const engine::Camera::ViewportMapping& view, float x, float z) {
  const engine::Vector3 v = view(engine::Vector3(x, 0.0f, z));
  return v.x >= -0.12f && v.x <= 1.12f && v.y >= -0.096f && v.y <= 1.012f;
}

void Terrian::BindTable(const engine::LuaTable& table) {
  LuaBehaviour::BindTable(table);
  table.Set("terrian", engine::LuaValue(static_cast<engine::Object*>(this)));
}

// The base runs the script first, so a move made there is rebuilt in the same frame.
void Terrian::LateUpdate() {
  LuaBehaviour::LateUpdate();
  if (dirty) Rebuild();
}

void Terrian::ReadSavedFields(const engine::SavedFields& fields) {
  LuaBehaviour::ReadSavedFields(fields);
  groundMesh = fields.GetComponent<TerrianMesh>("groundMesh");
  gridMesh = fields.GetComponent<GridMesh>("gridMesh");
  water = fields.GetComponent<TerrainWater>("water");
  Scale = fields.GetFloat("Scale", Scale);
}

// The anchor is the share of the window lying before the focus: x = 100 with cells of 2, 41
// columns and an anchor of 0.5 gives floor(50 - 20.5) = 29.
bool Terrian::UpdateWindow(float x, float z, bool forced) {
  const float s = cellSize * zoomScale;
  const int32_t col = Mathf::FloorToInt(x / s - static_cast<float>(windowColCount) * windowAnchor);
  const int32_t row = Mathf::FloorToInt(z / s - static_cast<float>(windowRowCount) * windowAnchor);
  // Placed before the early return, so the overlay also appears near the map edge when the focus
  // stays in its cell.
  if (!gridsActive && (x <= edgeMinX || x >= edgeMaxX - 1.0f || z <= edgeMinZ || z >= edgeMaxZ - 1.0f)) {
    if (GridMesh* grid = gridMesh.get()) {
      grid->FadeIn(0.2f);
      grid->MoveTo(col, row);
    }
  }
  if (!forced && col == originCol && row == originRow) return false;
  originCol = col;
  originRow = row;
  // The meshes keep their vertices relative to this position, so it may change only together with
  // a rebuild.
  transform()->SetPosition(engine::Vector3(x, 0.0f, z));
  dirty = true;
  // The march drawers clip to the view; a march cell is one world unit, so the square is the window's.
  MarchSimulator::UpdateManager* ticker = MarchSimulator::UpdateManager::Instance();
  ticker->SetMinX(Mathf::FloorToInt(static_cast<float>(col) * s));
  ticker->SetMinZ(Mathf::FloorToInt(static_cast<float>(row) * s));
  ticker->SetSize(Mathf::CeilToInt(static_cast<float>(std::max(windowColCount, windowRowCount)) * s));
  return true;
}

// The new spans are written to the back buffer and swapped in at the end. Without a camera each
// row stays empty, and the ground then builds no cells.
void Terrian::UpdateVisibleRows() {
  // One camera pose for the whole window.
  const engine::Camera* cam = camera.get();
  const engine::Camera::ViewportMapping view =
      cam ? cam->WorldToViewportMapping() : engine::Camera::ViewportMapping();
  std::fill(backSpans.begin(), backSpans.end(), std::array<int32_t, 2>{0, 0});
  for (int32_t r = 0; r < windowRowCount && static_cast<size_t>(r) < backSpans.size(); ++r)
    UpdateVisibleRow(r, cam ? &view : nullptr);
  visibleSpans.swap(backSpans);
}

// Tests cell centres from left to right and stops at the first miss after a hit. This relies on
// the visible part of a row being one unbroken run.
void Terrian::UpdateVisibleRow(int32_t r, const engine::Camera::ViewportMapping* view) {
  const float s = cellSize * zoomScale;
  const float z = s * (static_cast<float>(int64_t{r} + originRow) + 0.5f);
  bool found = false;
  int32_t first = 0, last = 0;
  for (int32_t c = 0; c < windowColCount; ++c) {
    if (view && InViewport(*view, s * (static_cast<float>(int64_t{c} + originCol) + 0.5f), z)) {
      if (!found) first = c;
      found = true;
      last = c;
    } else if (found) {
      break;
    }
  }
  backSpans[static_cast<size_t>(r)] = found ? std::array<int32_t, 2>{first, last} : std::array<int32_t, 2>{0, 0};
}

void Terrian::Rebuild() {
  // Cleared first: the grid asks the script, which may move the window or change the territory again, and
  // that asks for the next rebuild.
  dirty = false;
  // Comes first, because the ground picks its cells from these spans.
  UpdateVisibleRows();
  if (TerrianMesh* ground = groundMesh.get()) ground->MoveTo(originCol, originRow);
  // The ground alone reads the territory change; it has now.
  if (allianceMap) allianceMap->changed = false;
  if (TerrainWater* w = water.get()) w->MoveTo(originCol, originRow);
  // A hidden overlay is skipped here; ActiveGrids gives it the current origin when it is needed
  // again.
  if (GridMesh* grid = gridMesh.get();
      grid && grid->gameObject() && grid->gameObject()->activeInHierarchy() && grid->enabled())
    grid->MoveTo(originCol, originRow);
}
