#include "world_map/MyTerrianMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "world_map/MyTerrian.h"

using engine::Color;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr uint32_t kRangeLimit = 0xFFFF;

}  // namespace

void MyTerrianMesh::OnInitiated() {
  const MyTerrian* root = Root();
  // Initiate caps the zones; the run copy keeps a layer's pointers in arrays of that size.
  layers_ = std::clamp(root ? root->zoneCount : 0, 0, MyTerrian::kMaxZones) + 1;
  const int32_t s = std::max(subdivision, 1);
  const size_t r = static_cast<size_t>(std::max(rows, 0));
  const size_t c = static_cast<size_t>(std::max(cols, 0));
  gridStride_ = s * (static_cast<int32_t>(c) + 1);
  const size_t points = static_cast<size_t>(gridStride_) * (static_cast<size_t>(s) * r + 1);
  vertexIndexMap_.assign(points, 0);
  prevVertexIndexMap_.assign(points, 0);
  oldToNew_.assign(r * c * static_cast<size_t>(s) * static_cast<size_t>(s) * 2, 0);
  cellRanges_.assign(r * c * static_cast<size_t>(layers_), 0);
  prevCellRanges_.assign(cellRanges_.size(), 0);
  cellLevels_.assign(r * c, 0);
  vertices.clear();
  vertices.reserve(points);
  uvs.reserve(points);
  colors_.reserve(points);
  prevVertices_.reserve(points);
  prevColors_.reserve(points);
  zoneIndices_.assign(static_cast<size_t>(layers_), {});
  prevZoneIndices_.assign(static_cast<size_t>(layers_), {});
  zoneFlags_.assign(static_cast<size_t>(layers_), 0);
  zoneCache_.assign(points, 0.0f);
  zoneStamp_.assign(points, 0u);
  lengthsBefore_.assign(static_cast<size_t>(layers_), 0);
  lengthsAdded_.assign(static_cast<size_t>(layers_), 0);
  runBase_.assign(static_cast<size_t>(layers_), 0);
  runWritten_.assign(static_cast<size_t>(layers_), 0);
  runOldSize_.assign(static_cast<size_t>(layers_), 0);
  // A new start: the next build carries nothing over.
  scaledCellSize = 0.0f;
  reuse_ = false;
}

void MyTerrianMesh::ResetMesh(int32_t col, int32_t row) {
  const Vector3 oldPos = terrainPos;
  MyDynamicMesh::ResetMesh(col, row);
  if (mesh) mesh->SetSubMeshCount(layers_);
  const MyTerrian* root = Root();
  const float s = root ? root->cellSize * root->zoomScale : 0.0f;
  reuse_ = s == scaledCellSize;
  if (!reuse_) {
    scaledCellSize = s;
  } else {
    prevOriginCol = originCol;
    prevOriginRow = originRow;
    delta = oldPos - terrainPos;
    vertexIndexMap_.swap(prevVertexIndexMap_);
    vertices.swap(prevVertices_);
    colors_.swap(prevColors_);
    cellRanges_.swap(prevCellRanges_);
    for (int32_t l = 0; l < layers_; ++l) zoneIndices_[l].swap(prevZoneIndices_[l]);
    // One entry per previous vertex: a build may hold more vertices than the sub-grid has points.
    oldToNew_.resize(std::max(oldToNew_.size(), prevVertices_.size()));
    // Only slots of previous vertices are ever read.
    std::fill_n(oldToNew_.begin(), prevVertices_.size(), 0);
    if (freshOld_.size() < prevVertices_.size()) freshOld_.resize(prevVertices_.size());
  }
  vertexCount = 0;
  pendingOld_ = 0;
  if (++buildStamp_ == 0) {  // wrapped: no stamp of an earlier build may match
    std::fill(zoneStamp_.begin(), zoneStamp_.end(), 0u);
    buildStamp_ = 1;
  }
  std::fill(vertexIndexMap_.begin(), vertexIndexMap_.end(), 0);
  std::fill(cellLevels_.begin(), cellLevels_.end(), 0);
  std::fill(cellRanges_.begin(), cellRanges_.end(), 0u);
  vertices.clear();
  uvs.clear();
  colors_.clear();
  for (auto& list : zoneIndices_) list.clear();
  originCol = col;
  originRow = row;
  uvOffsetU = UVOffsetFor(col, scaledCellSize, ControlScale);
  uvOffsetV = UVOffsetFor(row, scaledCellSize, ControlScale);
}

void MyTerrianMesh::MoveTo(int32_t col, int32_t row) {
  MyTerrian* root = Root();
  if (!root || !mesh) return;
  ResetMesh(col, row);
  const auto& spans = root->visibleSpans;
  for (int32_t r = 0; r < rows && r < static_cast<int32_t>(spans.size()); ++r) {
    const int32_t first = std::max(spans[r].first, 0);
    const int32_t last = std::min(spans[r].last, cols - 1);
    if (spans[r].first >= spans[r].last) continue;
    for (int32_t c = first; c <= last;) {
      // Cells seen before come in runs: copied together.
      int32_t runEnd = c;
      while (runEnd <= last && PrevRanges(runEnd, r)) ++runEnd;
      if (runEnd > c) {
        CopyCells(c, runEnd, r);
        c = runEnd;
        continue;
      }
      for (int32_t l = 0; l < layers_; ++l) lengthsBefore_[l] = zoneIndices_[l].size();
      BuildCell(*root, c, r);
      for (int32_t l = 0; l < layers_; ++l) lengthsAdded_[l] = zoneIndices_[l].size() - lengthsBefore_[l];
      RecordCell(c, r);
      ++c;
    }
  }
  FlushOldVertices();
  StitchCells();

  mesh->SetVertices(vertices);
  mesh->SetUV(uvs);
  mesh->SetColors(colors_);
  // The bounds depend on the vertices alone: once, not once per layer.
  bool anySet = false;
  for (int32_t l = 0; l < layers_; ++l) anySet |= mesh->SetTriangles(std::span<const uint32_t>(zoneIndices_[l]), l, false);
  if (anySet) mesh->RecalculateBounds();
  mesh->RecalculateNormals();
}

int32_t MyTerrianMesh::CellLevel(int32_t col, int32_t row) const {
  if (col < 0 || row < 0 || col >= cols || row >= rows) return 0;
  return cellLevels_[static_cast<size_t>(row) * cols + col];
}

void MyTerrianMesh::BuildCell(const MyTerrian& root, int32_t c, int32_t r) {
  FlushOldVertices();  // new vertices go after the queued ones
  const float s = scaledCellSize;
  const float x = s * (static_cast<float>(int64_t{c} + originCol) + 0.5f);
  const float z = s * (static_cast<float>(int64_t{r} + originRow) + 0.5f);
  const int32_t S = std::max(subdivision, 1);
  const int32_t n = IsZoneEdge(root, x, z) ? S : 1;
  const int32_t a = S / n;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t z0 = r * S + i * a;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t x0 = c * S + j * a;
      std::fill(zoneFlags_.begin(), zoneFlags_.end(), 0);
      quad[0] = GetVertexIndex(root, x0, z0);
      quad[1] = GetVertexIndex(root, x0 + a, z0);
      quad[2] = GetVertexIndex(root, x0, z0 + a);
      quad[3] = GetVertexIndex(root, x0 + a, z0 + a);
      for (int32_t l = 0; l < layers_; ++l)
        if (zoneFlags_[l]) AddQuadTriangles(zoneIndices_[l]);
    }
  }
}

bool MyTerrianMesh::IsZoneEdge(const MyTerrian& root, float x, float z) const {
  const float v = root.GetZoneValue(x, z);
  return v > 0 && v != std::floor(v);
}

uint32_t MyTerrianMesh::GetVertexIndex(const MyTerrian& root, int32_t sx, int32_t sz) {
  const size_t at = static_cast<size_t>(sx) + static_cast<size_t>(sz) * gridStride_;
  // Met before in this build: its number and zone value are known.
  if (at < vertexIndexMap_.size() && at < zoneStamp_.size() && vertexIndexMap_[at] > 0 &&
      zoneStamp_[at] == buildStamp_) {
    ClassifyZone(zoneCache_[at]);
    return static_cast<uint32_t>(vertexIndexMap_[at] - 1);
  }
  return AddVertex(root, sx, sz, at);
}

uint32_t MyTerrianMesh::AddVertex(const MyTerrian& root, int32_t sx, int32_t sz, size_t at) {
  int32_t idx = FindVertex(sx, sz);
  const float S = static_cast<float>(std::max(subdivision, 1));
  const float x = scaledCellSize * (static_cast<float>(originCol) + static_cast<float>(sx) / S);
  const float z = scaledCellSize * (static_cast<float>(sz) / S + static_cast<float>(originRow));
  if (idx < 0) {
    vertices.push_back(Vector3(x, root.CalY(x, z), z) - terrainPos);
    uvs.push_back(GroundUVAt(x, z, uvOffsetU, uvOffsetV));
    colors_.push_back(Color(0.2f, 0.2f, 0.2f, root.GetZoneAlpha(x, z)));
    vertexIndexMap_[at] = vertexCount + 1;
    idx = vertexCount++;
  }
  // A point's zone value is asked for by every quad round it: once per build (same point, same value).
  float v;
  if (at < zoneStamp_.size() && zoneStamp_[at] == buildStamp_) {
    v = zoneCache_[at];
  } else {
    v = root.GetZoneValue(x, z);
    if (at < zoneStamp_.size()) {
      zoneStamp_[at] = buildStamp_;
      zoneCache_[at] = v;
    }
  }
  ClassifyZone(v);
  return static_cast<uint32_t>(idx);
}

void MyTerrianMesh::ClassifyZone(float v) {
  const int32_t N = layers_ - 1;
  if (v == 0) {
    zoneFlags_[N] = 1;
    return;
  }
  zoneFlags_[0] = 1;
  for (int32_t k = 1; k <= N; ++k)
    if (v < static_cast<float>(N + 2 - k)) zoneFlags_[k] = 1;
}

int32_t MyTerrianMesh::FindVertex(int32_t sx, int32_t sz) {
  const int32_t entry = vertexIndexMap_[static_cast<size_t>(sx) + static_cast<size_t>(sz) * gridStride_];
  if (entry > 0) return entry - 1;
  if (!reuse_) return -1;
  const int32_t S = std::max(subdivision, 1);
  const int64_t pc = int64_t{sx} / S + originCol - prevOriginCol;
  const int64_t pr = int64_t{sz} / S + originRow - prevOriginRow;
  if (pc < 0 || pc >= cols || pr < 0 || pr >= rows) return -1;
  // Within the grid now: the previous cell is, so its point is.
  const int64_t ox = sx + S * (int64_t{originCol} - prevOriginCol);
  const int64_t oz = sz + S * (int64_t{originRow} - prevOriginRow);
  const int32_t old = prevVertexIndexMap_[static_cast<size_t>(ox) + static_cast<size_t>(oz) * gridStride_];
  if (old <= 0) return -1;
  return static_cast<int32_t>(MapOldVertex(static_cast<uint32_t>(old - 1)));
}

const uint32_t* MyTerrianMesh::PrevRanges(int32_t c, int32_t r) const {
  if (!reuse_) return nullptr;
  // In 64 bits: origins follow the scripts' positions and may lie anywhere in the int range.
  const int64_t pc = int64_t{c} + originCol - prevOriginCol;
  const int64_t pr = int64_t{r} + originRow - prevOriginRow;
  if (pc < 0 || pc >= cols || pr < 0 || pr >= rows) return nullptr;
  const uint32_t* ranges = &prevCellRanges_[RangeIndex(static_cast<int32_t>(pc), static_cast<int32_t>(pr), 0)];
  for (int32_t l = 0; l < layers_; ++l)
    if (ranges[l] != 0) return ranges;
  return nullptr;
}

void MyTerrianMesh::RecordCell(int32_t c, int32_t r) {
  size_t most = 0;
  const size_t* before = lengthsBefore_.data();
  const size_t* added = lengthsAdded_.data();
  uint32_t* ranges = &cellRanges_[RangeIndex(c, r, 0)];
  for (int32_t l = 0; l < layers_; ++l) {
    most = std::max(most, added[l]);
    // A range that does not fit the packed form is left unrecorded, so the next scroll rebuilds the
    // cell instead of copying a wrong range.
    ranges[l] = added[l] == 0 || before[l] > kRangeLimit || added[l] > kRangeLimit
                    ? 0u
                    : static_cast<uint32_t>(before[l]) | (static_cast<uint32_t>(added[l]) << 16);
  }
  cellLevels_[static_cast<size_t>(r) * cols + c] = most < 7 ? 1 : 2;
}

void MyTerrianMesh::CopyCells(int32_t c0, int32_t c1, int32_t r) {
  const int32_t layers = layers_;
  const size_t stride = static_cast<size_t>(layers);
  // The run's previous cells are neighbours in one previous row, so their ranges follow each other.
  const uint32_t* firstRanges = PrevRanges(c0, r);
  const size_t cells = static_cast<size_t>(c1 - c0);
  size_t* base = runBase_.data();
  size_t* written = runWritten_.data();
  size_t* oldSize = runOldSize_.data();
  // Room for every range of the run at once (a range reaching past its old list copies what is there).
  for (int32_t l = 0; l < layers; ++l) {
    oldSize[l] = prevZoneIndices_[l].size();
    written[l] = 0;  // the run's totals first
  }
  for (size_t i = 0; i < cells; ++i) {
    const uint32_t* ranges = firstRanges + i * stride;
    for (int32_t l = 0; l < layers; ++l) {
      const size_t start = ranges[l] & 0xFFFFu;
      if (start < oldSize[l]) written[l] += std::min(start + (ranges[l] >> 16), oldSize[l]) - start;
    }
  }
  // Each layer's source and destination once per run, not once per cell.
  const uint32_t* from[MyTerrian::kMaxZones + 1];
  uint32_t* to[MyTerrian::kMaxZones + 1];
  for (int32_t l = 0; l < layers; ++l) {
    base[l] = zoneIndices_[l].size();
    zoneIndices_[l].resize(base[l] + written[l]);
    written[l] = 0;
    from[l] = prevZoneIndices_[l].data();
    to[l] = zoneIndices_[l].data() + base[l];
  }
  // oldToNew_ has a slot for every previous vertex (ResetMesh).
  const size_t oldCount = std::min(prevVertices_.size(), oldToNew_.size());
  // Previous vertices met for the first time are numbered in order and queued; the queue is copied before
  // any other vertex is added, so the vertices come out in the same order as with one copy at each first
  // meeting. Each previous vertex is queued once at most.
  uint32_t* fresh = freshOld_.data();
  size_t pending = pendingOld_;
  int32_t next = vertexCount;
  int32_t* map = oldToNew_.data();
  // RecordCell's ranges and levels, written as the run goes.
  uint32_t* cellRanges = &cellRanges_[RangeIndex(c0, r, 0)];
  int32_t* levels = &cellLevels_[static_cast<size_t>(r) * cols + c0];
  for (size_t i = 0; i < cells; ++i) {
    const uint32_t* ranges = firstRanges + i * stride;
    size_t most = 0;
    for (int32_t l = 0; l < layers; ++l) {
      const size_t at = base[l] + written[l];
      const uint32_t packed = ranges[l];
      const size_t start = packed & 0xFFFFu;
      const size_t end = std::min(start + (packed >> 16), oldSize[l]);
      size_t w = 0;
      if (packed != 0 && start < end) {
        w = RenumberOldIndices(from[l] + start, end - start, oldCount, map, fresh, pending, next, to[l] + written[l]);
        written[l] += w;
      }
      most = std::max(most, w);
      const bool fits = w != 0 && at <= kRangeLimit && w <= kRangeLimit;
      cellRanges[i * stride + l] = fits ? static_cast<uint32_t>(at) | (static_cast<uint32_t>(w) << 16) : 0u;
    }
    levels[i] = most < 7 ? 1 : 2;
  }
  for (int32_t l = 0; l < layers; ++l) zoneIndices_[l].resize(base[l] + written[l]);
  pendingOld_ = pending;
  vertexCount = next;
}

uint32_t MyTerrianMesh::MapOldVertex(uint32_t o) {
  const int32_t mapped = oldToNew_[o] - 1;
  return mapped >= 0 ? static_cast<uint32_t>(mapped) : CopyOldVertex(o);
}

uint32_t MyTerrianMesh::CopyOldVertex(uint32_t o) {
  FlushOldVertices();
  oldToNew_[o] = vertexCount + 1;
  AppendOldVertex(o);
  return static_cast<uint32_t>(vertexCount++);
}

void MyTerrianMesh::AppendOldVertex(uint32_t o) {
  const Vector3 p = prevVertices_[o] + delta;
  vertices.push_back(p);
  uvs.push_back(GroundUVAt(p.x + terrainPos.x, p.z + terrainPos.z, uvOffsetU, uvOffsetV));
  colors_.push_back(prevColors_[o]);
}

void MyTerrianMesh::FlushOldVertices() {
  const size_t n = pendingOld_;
  if (n == 0) return;
  pendingOld_ = 0;
  // As AppendOldVertex for each. Sized first and written through locals: stores into the streams could
  // otherwise alias the members read per vertex, which the compiler would then reload every time.
  Vector3* outV = GrowBy(n, vertices);
  Vector2* outUV = GrowBy(n, uvs);
  Color* outC = GrowBy(n, colors_);
  const uint32_t* fresh = freshOld_.data();
  const Vector3* prevV = prevVertices_.data();
  const Color* prevC = prevColors_.data();
  const Vector3 d = delta, origin = terrainPos;
  const float scale = uvScale;
  const float offU = static_cast<float>(uvOffsetU), offV = static_cast<float>(uvOffsetV);
  for (size_t k = 0; k < n; ++k) {
    const uint32_t o = fresh[k];
    const Vector3 p = prevV[o] + d;
    outV[k] = p;
    // GroundUVAt with its members in registers.
    outUV[k] = Vector2((p.x + origin.x) * scale + offU, (p.z + origin.z) * scale + offV);
    outC[k] = prevC[o];
  }
}

void MyTerrianMesh::StitchCells() {
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      const int32_t e = cellLevels_[static_cast<size_t>(r) * cols + c];
      if (e == 0) continue;
      if (c + 1 < cols) StitchEdge(c + 1, r, e, true);
      if (r + 1 < rows) StitchEdge(c, r + 1, e, false);
    }
  }
}

void MyTerrianMesh::StitchEdge(int32_t c, int32_t r, int32_t e, bool vertical) {
  const int32_t n = cellLevels_[static_cast<size_t>(r) * cols + c];
  if (n == 0 || n == e) return;
  const int32_t S = std::max(subdivision, 1);
  const float h0 = GetCornerHeight(c, r);
  const float h1 = vertical ? GetCornerHeight(c, r + 1) : GetCornerHeight(c + 1, r);
  for (int32_t i = 1; i < S; ++i) {
    const int32_t idx = vertical ? FindVertex(c * S, r * S + i) : FindVertex(c * S + i, r * S);
    // Heights are stored relative to the root, as every vertex is.
    if (idx >= 0) vertices[idx].y = h0 + (h1 - h0) * static_cast<float>(i) / static_cast<float>(S) - terrainPos.y;
  }
}

float MyTerrianMesh::GetCornerHeight(int32_t c, int32_t r) const {
  const float s = scaledCellSize;
  return Root()->CalY(s * static_cast<float>(c + originCol), s * static_cast<float>(r + originRow));
}

Vector3 MyTerrianMesh::ProjectPoint(float x, float z) const { return Vector3(x, Root()->CalY(x, z), z); }

Vector2 MyTerrianMesh::GetGroundUV(float x, float z) const {
  return GroundUVAt(x, z, uvOffsetU, uvOffsetV);
}

bool MyTerrianMesh::IsAreaVisible(float x, float z, int32_t width, int32_t height) const {
  return Root()->IsRectInVisibleRows(Mathf::RoundToInt(x / scaledCellSize - static_cast<float>(originCol)),
                                     Mathf::RoundToInt(z / scaledCellSize - static_cast<float>(originRow)), width,
                                     height);
}
