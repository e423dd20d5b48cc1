#pragma once
// Ground mesh of the zoned terrain: meshes the visible window cells, subdivides cells that lie on a zone's
// edge ramp, and sorts its quads into one submesh per zone layer. A scroll without a zoom change carries the
// triangles of every cell seen before over from the previous build; only new cells get new vertices.
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "world_map/MyDynamicMesh.h"

class MyTerrianMesh : public MyDynamicMesh {
 public:
  // Allocates every buffer at its size; the layer count (the root's zones + 1) is fixed here.
  void OnInitiated() override;
  // Rebuilds for the window origin (col, row) and uploads.
  void MoveTo(int32_t col, int32_t row) override;
  void ResetMesh(int32_t col, int32_t row) override;

  engine::Vector3 ProjectPoint(float x, float z) const;
  engine::Vector2 GetGroundUV(float x, float z) const;
  bool IsAreaVisible(float x, float z, int32_t width, int32_t height) const;

  int32_t layerCount() const { return layers_; }
  // Index lists of the current build, one per layer.
  const std::vector<std::vector<uint32_t>>& zoneIndices() const { return zoneIndices_; }
  const std::vector<engine::Color>& colors() const { return colors_; }
  // 0 not built, 1 at most six indices in every layer, 2 more.
  int32_t CellLevel(int32_t col, int32_t row) const;
  bool reuse() const { return reuse_; }

  float scaledCellSize = 0.0f;
  int32_t originCol = 0, originRow = 0;
  int32_t prevOriginCol = 0, prevOriginRow = 0;
  int32_t uvOffsetU = 0, uvOffsetV = 0;
  engine::Vector3 delta;  // previous terrainPos minus the current one

 private:
  void BuildCell(const MyTerrian& root, int32_t c, int32_t r);
  bool IsZoneEdge(const MyTerrian& root, float x, float z) const;
  uint32_t GetVertexIndex(const MyTerrian& root, int32_t sx, int32_t sz);
  // GetVertexIndex for a point not met yet in this build (at: its sub-grid slot).
  uint32_t AddVertex(const MyTerrian& root, int32_t sx, int32_t sz, size_t at);
  // Marks the layers a corner of zone value v belongs to.
  void ClassifyZone(float v);
  int32_t FindVertex(int32_t sx, int32_t sz);
  // The previous build's ranges (one per layer) of the cell now at (c, r), or null when it has none.
  const uint32_t* PrevRanges(int32_t c, int32_t r) const;
  // Copies the triangles of cells c0 … c1 − 1 of row r from the previous build.
  void CopyCells(int32_t c0, int32_t c1, int32_t r);
  // Stores the cell's ranges (lengthsBefore_, lengthsAdded_ per layer) and its level.
  void RecordCell(int32_t c, int32_t r);
  uint32_t MapOldVertex(uint32_t o);
  uint32_t CopyOldVertex(uint32_t o);
  // Appends previous vertex o moved by delta as the next vertex (its number already given).
  void AppendOldVertex(uint32_t o);
  // Appends the queued previous vertices (numbered, not yet copied).
  void FlushOldVertices();
  void StitchCells();
  void StitchEdge(int32_t c, int32_t r, int32_t e, bool vertical);
  float GetCornerHeight(int32_t c, int32_t r) const;
  size_t RangeIndex(int32_t c, int32_t r, int32_t layer) const {
    return (static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)) * layers_ + layer;
  }

  int32_t layers_ = 1;
  int32_t gridStride_ = 0;
  bool reuse_ = false;
  std::vector<int32_t> vertexIndexMap_, prevVertexIndexMap_;
  std::vector<int32_t> oldToNew_;
  std::vector<uint32_t> cellRanges_, prevCellRanges_;
  std::vector<int32_t> cellLevels_;
  std::vector<engine::Color> colors_, prevColors_;
  std::vector<engine::Vector3> prevVertices_;
  std::vector<std::vector<uint32_t>> zoneIndices_, prevZoneIndices_;
  std::vector<uint8_t> zoneFlags_;
  std::vector<size_t> lengthsBefore_, lengthsAdded_, runBase_, runWritten_, runOldSize_;
  std::vector<uint32_t> freshOld_;  // previous vertices numbered but not yet copied
  size_t pendingOld_ = 0;
  // Zone value per sub-grid point, valid where the stamp is this build's.
  std::vector<float> zoneCache_;
  std::vector<uint32_t> zoneStamp_;
  uint32_t buildStamp_ = 0;
};
