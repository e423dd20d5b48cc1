#pragma once
// The battlefield's ground: owns the ground and grid meshes, switches and flashes the grid, and answers
// which cells of its 20-row window the camera shows (rows of visible column spans).
#include <array>
#include <vector>

#include "engine/core/Ref.h"
#include "script_host/LuaBehaviour.h"

namespace engine {
class Camera;
}
class TDGridMesh;
class TDGroundMesh;
class TDTerrainManager;

class TDTerrain : public LuaBehaviour {
 public:
  using Spans = std::vector<std::array<int, 2>>;  // per row: first and last visible column
  static constexpr float kViewportMargin = 0.1f;

  engine::Ref<TDGroundMesh> groundMesh;
  engine::Ref<TDGridMesh> gridMesh;
  engine::Ref<engine::Camera> myCamera;
  engine::Ref<TDTerrainManager> manager;

  int mapWidth = 0;
  int mapHeight = 0;
  float MinLeft = 0, MinTop = 0, MaxRight = 0, MaxBottom = 0;
  static constexpr int LeftGrid = 0;  // the whole map is meshed: no moving window
  static constexpr int TopGrid = 0;
  bool gridsActive = false;
  int windowRows = 20;
  float scaleFactor = 1.0f;
  Spans visibleSpans;
  Spans backSpans;

  // The whole map is meshed, ground (with a margin of 15 tiles round it) and grid: a side above this cap is refused.
  static constexpr int kMaxMapSize = 256;
  // Sizes the map, builds the ground and the grid (hidden and switched off) and clears the visible spans. A side outside
  // 0 to kMaxMapSize is refused (logged; nothing changes).
  void Initiate(int width, int height);
  void ActiveGrids();
  void DeactiveGrids();
  void SwitchActiveGrids();
  // Flashes the grid when the point is at the map edge and the grid is off; always true.
  bool MoveTo(float x, float z);
  bool IsRectVisible(int left, int top, int width, int height) const;

  // Recomputes the visible spans from the camera (nothing of the mode calls it on its own).
  void UpdateVisibleRows();
  bool IsPointInViewport(float x, float z) const;
  bool IsRectInVisibleRows(int col, int row, int width, int height) const;
  bool IsGridVisible(int col, int row) const;
  bool IsTileVisible(float x, float z) const;

  // LuaBehaviour fields plus "groundMesh", "gridMesh", "myCamera".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  void UpdateWindow(float x, float z, bool force);
  void UpdateVisibleRow(Spans& table, int row) const;
  void MergeRowRange(Spans& table, int row, int lo, int hi) const;
};
