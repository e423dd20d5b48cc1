#pragma once
// Root of the zoned world-map terrain: a square map of concentric square zones round its centre, a rolling
// noise ground and a grid overlay that the scripts filter and colour. It keeps a window of mesh cells round
// one followed ground position and rebuilds its two child meshes late in the frame when the window or the
// zoom changed; it answers the scripts' height, zone and visibility questions. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "script_host/LuaBehaviour.h"

class MyTerrianMesh;
class MyGridMesh;

class MyTerrian : public LuaBehaviour {
 public:
  // First and last visible window column of one window row; a row with first >= last shows nothing.
  struct Span {
    int32_t first = 0;
    int32_t last = 0;
  };

  // ---- Set in the scene.
  engine::Ref<MyTerrianMesh> groundMesh;
  engine::Ref<MyGridMesh> gridMesh;
  // Divides the ground UV scale when Initiate runs.
  float Scale = 1.0f;

  // ---- Set by Initiate (read by the meshes).
  int32_t cellsPerTile = 1;             // mesh cells per tile edge
  int32_t mapWidth = 0;                 // tiles along x
  int32_t mapHeight = 0;                // tiles along z
  std::vector<int32_t> zoneHalfWidths;  // world units, innermost first
  float tileSize = 1.0f;
  int32_t borderTiles = 0;  // accepted, not used by this terrain
  int32_t windowCols = 0;   // window size in tiles
  int32_t windowRows = 0;
  int32_t maxScale = 1;
  float windowAnchor = 0.0f;  // fraction of the window before the followed position
  float noiseScale = 0.0f;    // 0 gives a flat ground
  int32_t GridSize = 1;       // grid cell edge in tiles

  float groundUVScale = 0.04f;
  engine::Ref<engine::Camera> camera;
  float cellSize = 1.0f;
  float mapCenterX = 0.0f;
  float mapCenterZ = 0.0f;
  int32_t windowRowCount = 0;
  int32_t windowColCount = 0;
  int32_t zoneCount = 0;
  std::vector<Span> visibleSpans;
  std::vector<Span> backSpans;

  // ---- Run-time.
  float zoomScale = 1.0f;
  int32_t originCol = 0;  // window origin in window cells
  int32_t originRow = 0;
  bool dirty = false;

  // Caps on what a script asks for, refused (logged, nothing changes) above them: the ground keeps some
  // 500 bytes per window cell and a triangle range per cell and zone, the grid overlay one quad per grid
  // cell and walks GridSize - 1 extra tiles on each side.
  static constexpr int32_t kMaxWindowCells = 256;  // cellsPerTile x windowCols (and x windowRows)
  static constexpr int32_t kMaxGridCells = 256;    // windowCols x maxScale (and windowRows x maxScale)
  static constexpr int32_t kMaxZones = 32;
  static constexpr int32_t kMaxGridSize = 64;

  // ---- The script interface.
  // Stores the map's parameters and initiates both meshes; the grid starts hidden. Runs before every other
  // member.
  void Initiate(int32_t cellsPerTile, int32_t mapWidth, int32_t mapHeight, std::vector<int32_t> zoneHalfWidths,
                float tileSize, int32_t borderTiles, int32_t windowCols, int32_t windowRows, int32_t maxScale,
                float windowAnchor, float noiseScale, int32_t GridSize);
  // Zoom (clamped to maxScale) and follow (x, z); always rebuilds.
  void SetScale(float scale, float x, float z);
  // Follows (x, z); true when the window moved (and a rebuild is due).
  bool MoveTo(float x, float z);
  void ActiveGrids();
  void DeactiveGrids();
  // Rebuilds the grid at the current origin while it is shown.
  void RefreshGrids();
  float CalY(float x, float z) const;
  float GetColorIndex(int32_t cellX, int32_t cellZ) const;
  // White outside the map; else the script's "GetGridColor"(tileX, tileZ).
  engine::Color GetGridColor(int32_t tileX, int32_t tileZ);
  bool IsRectVisible(int32_t tileX, int32_t tileZ, int32_t width, int32_t height) const;
  // The window origin in tiles.
  int32_t LeftGrid() const;
  int32_t TopGrid() const;

  float GetScaledTileSize() const { return tileSize * zoomScale; }

  // ---- What the meshes ask.
  // 0 outside every zone; in [N - i, N - i + 1) on the two-tile ramp inside zone i's edge, N - i + 1 deeper in.
  float GetZoneValue(float x, float z) const;
  // 0 on a zone edge, rising to 1 two tiles away from every edge.
  float GetZoneAlpha(float x, float z) const;
  bool IsTileVisible(int32_t tileX, int32_t tileZ) const;
  // False outside the map; else the script's "IsIntersect"(tileX, tileZ).
  bool IsGridPlaceable(int32_t tileX, int32_t tileZ);
  bool IsRectInVisibleRows(int32_t col, int32_t row, int32_t width, int32_t height) const;
  bool IsGridVisible(int32_t col, int32_t row) const;
  bool IsPointInViewport(float x, float z) const;
  bool UpdateWindow(float x, float z, bool forced);
  void UpdateVisibleRows();

  bool initiated() const { return initiated_; }

  // Lets the base fill the table, then stores the component under "terrian".
  void BindTable(const engine::LuaTable& table) override;
  // Forwards "LateUpdate" to the script, then rebuilds the meshes once when something changed.
  void LateUpdate() override;
  // Fields "groundMesh", "gridMesh" (component references) and "Scale", besides LuaBehaviour's.
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  void UpdateVisibleRow(int32_t row, const engine::Camera::ViewportMapping* view);
  // The window's margins round the viewport.
  static bool InViewport(const engine::Camera::ViewportMapping& view, float x, float z);
  bool GridShown() const;

  bool initiated_ = false;
};
