#pragma once
// Root of the island world map: a script-bound component that derives every height, the island outline and
// the shore colours from 2D noise and the distance to the map centre, follows one ground position with a
// window of mesh cells, rebuilds its ground, water and grid meshes late in a frame when the window, zoom or
// territory changed, and answers the scripts' height, placement and visibility questions.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "foundation/StringBytes.h"
#include "script_host/LuaBehaviour.h"
#include "world_map/AllianceMap.h"

namespace engine {
class Camera;
}

class GridMesh;
class TerrainBoundary;
class TerrainWater;
class TerrianMesh;

// The height and outline constants fixed by Initiate, with the functions of them. A plain value, so that
// work on another thread can keep its own copy.
struct TerrianShape {
  float Scale = 1.0f;
  float heightNoiseFreq = 0.03f;
  float seaNoiseFreq = 0.005f;
  float landNoiseFreq = 0.05f;
  float lowSlope = 10.0f;
  float highSlope = 80.0f;
  float tileSize = 1.0f;
  float mapCenterX = 0.0f;
  float mapCenterZ = 0.0f;
  float landHalfSize = 0.0f;
  float heightBreak = 0.8f;
  float slopeOffset = 0.0f;
  float heightOffset = 0.0f;
  float heightKnee = 0.6f;
  float validMin = 0.0f;
  float validMax = 0.0f;

  float Compress(float h) const { return h > heightKnee ? heightKnee + (h - heightKnee) * 0.2f : h; }
  float CalY(float x, float z) const;
  // Below 0 sea, 0 to 1 the shore band, above 1 land.
  float GetLandFactor(float x, float z) const;
  // −1 open sea, 0 the shore band, +1 land.
  float GetShoreBlend(float x, float z) const;
};

class Terrian : public LuaBehaviour {
 public:
  // Editor fields: the three child meshes and the height scale.
  engine::Ref<TerrianMesh> groundMesh;
  engine::Ref<GridMesh> gridMesh;
  engine::Ref<TerrainWater> water;
  float Scale = 1.0f;

  // Set by Initiate.
  int32_t cellsPerTile = 1;
  int32_t mapWidth = 0;
  int32_t mapHeight = 0;
  int32_t centerSize = 0;
  int32_t landSize = 0;
  float tileSize = 1.0f;
  int32_t borderTiles = 0;
  int32_t windowCols = 0;
  int32_t windowRows = 0;
  int32_t maxScale = 1;
  float windowAnchor = 0.5f;

  // Derived by Initiate.
  TerrianShape shape;
  float groundUVScale = 0.04f;
  engine::Ref<engine::Camera> camera;
  int32_t windowColCount = 1;
  int32_t windowRowCount = 1;
  float cellSize = 1.0f;
  int32_t centerMinX = 0, centerMaxX = 0, centerMinZ = 0, centerMaxZ = 0;
  float edgeMinX = 0, edgeMaxX = 0, edgeMinZ = 0, edgeMaxZ = 0;
  std::unique_ptr<AllianceMap> allianceMap;
  // Per window row: first and last visible window column.
  std::vector<std::array<int32_t, 2>> visibleSpans;
  std::vector<std::array<int32_t, 2>> backSpans;

  // Run time.
  float zoomScale = 1.0f;
  int32_t originCol = 0;
  int32_t originRow = 0;
  bool dirty = false;
  bool gridsActive = false;
  bool initiated = false;

  // Caps on the window a script asks for, refused (logged, nothing changes) above them: the ground keeps
  // some 500 bytes per window cell (cellsPerTile x windowCols by cellsPerTile x windowRows), the grid
  // overlay one quad per grid cell (windowCols x maxScale by windowRows x maxScale).
  static constexpr int32_t kMaxWindowCells = 256;
  static constexpr int32_t kMaxGridCells = 256;

  // Script interface.
  void Initiate(int32_t cellsPerTile, int32_t mapWidth, int32_t mapHeight, int32_t centerSize, int32_t landSize,
                float tileSize, int32_t borderTiles, int32_t windowCols, int32_t windowRows, int32_t maxScale,
                float seaLevel, float windowAnchor);
  void SetScale(float scale, float x, float z);
  bool MoveTo(float x, float z);
  void ActiveGrids();
  void DeactiveGrids();
  bool IsGridValid(int32_t tileX, int32_t tileZ) const;
  bool IsValid(float x, float z) const;
  float CalY(float x, float z) const { return shape.CalY(x, z); }
  int32_t GetColorIndex(int32_t cellX, int32_t cellZ) const;
  bool IsRectVisible(int32_t tileX, int32_t tileZ, int32_t width, int32_t height) const;
  TerrainBoundary* CreateBoundary(std::string_view assetName, float bandWidth, float jitter, int32_t divisions,
                                  float insideThick);
  void BuildAlliance(const Vantor::StringBytes& bytes);
  int32_t LeftGrid() const;
  int32_t TopGrid() const;

  // For the meshes and the border builder.
  float GetLandFactor(float x, float z) const { return shape.GetLandFactor(x, z); }
  float GetShoreBlend(float x, float z) const { return shape.GetShoreBlend(x, z); }
  float GetAllianceAlpha(float x, float z) const;
  bool IsAllianceChanged() const { return allianceMap && allianceMap->changed; }
  float GetTileSize() const { return tileSize; }
  float GetScaledTileSize() const { return tileSize * zoomScale; }
  float GetScaledCellSize() const { return cellSize * zoomScale; }
  int32_t GetMapWidth() const { return mapWidth; }
  int32_t GetMapHeight() const { return mapHeight; }
  bool IsGridPlaceable(int32_t tileX, int32_t tileZ);
  bool IsTileVisible(int32_t tileX, int32_t tileZ) const;
  bool IsGridVisible(int32_t col, int32_t row) const;
  bool IsRectInVisibleRows(int32_t col, int32_t row, int32_t width, int32_t height) const;
  bool IsPointInViewport(float x, float z) const;

  // Stores itself in the table under "terrian" after the base fills it.
  void BindTable(const engine::LuaTable& table) override;
  // The script's "LateUpdate", then the rebuild.
  void LateUpdate() override;
  // Fields "groundMesh", "gridMesh", "water" (references) and "Scale", besides the base's.
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  void SetupHeightCurve(float seaLevel);
  bool UpdateWindow(float x, float z, bool forced);
  void UpdateVisibleRows();
  void UpdateVisibleRow(int32_t r, const engine::Camera::ViewportMapping* view);
  // The window's margins round the viewport.
  static bool InViewport(const engine::Camera::ViewportMapping& view, float x, float z);
  void Rebuild();
};
