#pragma once
// The island map's ground mesh: meshes every visible window cell, splits cells near the shore or in the low
// band into 2 × 2 quads, sorts each quad into the shore-band, sea-side and land-side submeshes, carries the
// previous build's cells over when only the origin moved, and stitches the cracks between cells of
// different subdivision.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "world_map/DynamicMesh.h"

// Which submeshes a quad goes to; only ever set while its corners are classified.
struct ShoreFlags {
  bool inBand = false;
  bool seaSide = false;
  bool landSide = false;

  void Clear() { inBand = seaSide = landSide = false; }
  // From a shore blend: sea side below 0, land side above 0, shore band where |blend| < 1.
  void Classify(float blend);
};

class TerrianMesh : public DynamicMesh {
 public:
  bool allianceChanged = false;
  // NaN before the first build, so that build never counts as a reuse.
  float scaledCellSize = std::numeric_limits<float>::quiet_NaN();
  int32_t originCol = 0, originRow = 0;
  int32_t prevOriginCol = 0, prevOriginRow = 0;
  bool reuse = false;
  int32_t uvOffsetU = 0, uvOffsetV = 0;
  int32_t gridStride = 0;
  std::vector<int32_t> vertexIndexMap, prevVertexIndexMap;
  std::vector<int32_t> oldToNew;
  std::vector<uint32_t> cellRanges, prevCellRanges;
  std::vector<int32_t> cellLevels;
  std::vector<engine::Color> colors, prevColors;
  std::vector<engine::Vector3> prevVertices;
  std::vector<uint32_t> seaIndices, landIndices;
  std::vector<uint32_t> prevIndices, prevSeaIndices, prevLandIndices;
  engine::Vector3 delta;
  ShoreFlags flags;

  void OnInitiated() override;
  void MoveTo(int32_t originCol, int32_t originRow) override;
  void ResetMesh(int32_t originCol, int32_t originRow) override;

  engine::Vector2 GetGroundUV(float x, float z) const;
  // Tint from the alliance alpha in red, green and blue; |shore blend| in alpha.
  engine::Color GetVertexColor(float x, float z) const;
  static engine::Color VertexColor(float allianceAlpha, float shoreBlend) {
    const float a = allianceAlpha * 0.2f;
    return {a, a, a, shoreBlend < 0.0f ? -shoreBlend : shoreBlend};
  }
  void ClassifyShore(float x, float z, ShoreFlags& into) const;
  engine::Vector3 ProjectPoint(float x, float z) const;

 private:
  void BuildCell(const Terrian& root, int32_t c, int32_t r);
  bool IsNearShore(const Terrian& root, float x, float z, float t) const;
  int32_t GetVertexIndex(const Terrian& root, int32_t sx, int32_t sz);
  // GetVertexIndex for a point not met yet in this build (at: its sub-grid slot).
  int32_t AddVertex(const Terrian& root, int32_t sx, int32_t sz, size_t at);
  int32_t FindVertex(int32_t sx, int32_t sz);
  int32_t MapOldVertex(uint32_t o);
  int32_t CopyOldVertex(uint32_t o);
  // Appends previous vertex o moved by delta as the next vertex (its number already given).
  void AppendOldVertex(uint32_t o);
  // Appends the queued previous vertices (numbered, not yet copied).
  void FlushOldVertices();
  // The previous build's three ranges of the cell now at (c, r), or null when it has none to carry over.
  const uint32_t* PrevRanges(int32_t c, int32_t r) const;
  // The first cell from c on (at most last + 1) that has nothing to carry over.
  int32_t CarriedRunEnd(int32_t c, int32_t last, int32_t r) const;
  // Copies the triangles of cells c0 … c1 − 1 of row r from the previous build.
  void CopyCells(int32_t c0, int32_t c1, int32_t r);
  // Stores the cell's index ranges (before, added per list) and its level.
  void RecordCell(int32_t c, int32_t r, const std::array<size_t, 3>& before, const std::array<size_t, 3>& added);
  void StitchCells();
  void StitchEdge(int32_t c, int32_t r, int32_t e, bool vertical);
  std::array<std::vector<uint32_t>*, 3> Lists() { return {&indices, &seaIndices, &landIndices}; }
  std::array<std::vector<uint32_t>*, 3> PrevLists() { return {&prevIndices, &prevSeaIndices, &prevLandIndices}; }
  std::vector<uint32_t> freshOld_;  // previous vertices numbered but not yet copied
  size_t pendingOld_ = 0;
  // Shore blend per sub-grid point, valid where the stamp is this build's.
  std::vector<float> blendCache_;
  std::vector<uint32_t> blendStamp_;
  uint32_t buildStamp_ = 0;
};
