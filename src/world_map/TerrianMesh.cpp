/*
 * Builds the ground under the visible part of the window as three submeshes: shore band, sea and
 * land. MoveTo first calls ResetMesh, which turns the last build into the previous one, and then
 * walks the visible spans. Cells that the previous build also had are copied with renumbered
 * indices; the others are made by BuildCell from the root's height and shore functions. Carried
 * vertices are queued and must be flushed before another vertex is added, since their numbers are
 * already given out. Once the cells are in place, StitchCells evens out the borders between coarse
 * and fine cells, and the streams are uploaded.
 */
#include "world_map/TerrianMesh.h"

#include <algorithm>
#include <cmath>

#include "world_map/Terrian.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// Zero is free to mean "nothing recorded", because a recorded range has a count above 0 in its
// upper 16 bits.
constexpr uint32_t kNoRange = 0;

}  // namespace

// The flags add up over a quad's corners, so a quad crossing a border goes into more than one
// submesh. A blend of -0.4 sets seaSide and inBand, -1 sets seaSide alone, and 0 sets inBand
// alone.
void ShoreFlags::Classify(float blend) {
  if (blend < 0.0f) seaSide = true;
  if (blend > 0.0f) landSide = true;
  if (std::fabs(blend) < 1.0f) inBand = true;
}

// Lays out a grid of subdivided points that includes the far edge of the last row and column. With
// 3 columns, 2 rows and a subdivision of 2, the stride is 8 and there are 5 point rows, so 40
// slots.
void TerrianMesh::OnInitiated() {
  const size_t R = static_cast<size_t>(std::max(rows, 0)), C = static_cast<size_t>(std::max(cols, 0));
  const size_t S = static_cast<size_t>(std::max(subdivision, 1));
  gridStride = static_cast<int32_t>(S * (C + 1));
  const size_t points = S * (C + 1) * (S * R + 1);
  vertexIndexMap.assign(points, 0);
  prevVertexIndexMap.assign(points, 0);
  blendCache_.assign(points, 0.0f);
  blendStamp_.assign(points, 0u);
  oldToNew.assign(R * C * S * S * 2, 0);
  cellRanges.assign(R * C * 3, kNoRange);
  prevCellRanges.assign(R * C * 3, kNoRange);
  cellLevels.assign(R * C, 0);
  // A fresh set of arrays: the next build must not count as a reuse of an earlier one.
  scaledCellSize = std::numeric_limits<float>::quiet_NaN();
}

engine::Vector2 TerrianMesh::GetGroundUV(float x, float z) const {
  return GroundUVAt(x, z, uvOffsetU, uvOffsetV);
}

engine::Color TerrianMesh::GetVertexColor(float x, float z) const {
  const Terrian* root = Root();
  if (!root) return VertexColor(0.0f, 0.0f);
  return VertexColor(root->GetAllianceAlpha(x, z), root->GetShoreBlend(x, z));
}

void TerrianMesh::ClassifyShore(float x, float z, ShoreFlags& into) const {
  if (const Terrian* root = Root()) into.Classify(root->GetShoreBlend(x, z));
}

engine::Vector3 TerrianMesh::ProjectPoint(float x, float z) const {
  const Terrian* root = Root();
  return {x, root ? root->CalY(x, z) : 0.0f, z};
}

void TerrianMesh::ResetMesh(int32_t col, int32_t row) {
  // Saved before the base call, because the old vertices are relative to this position. A vertex
  // at world 105 was stored as 5 under position 100; under 103 the delta of -3 turns it into 2.
  const Vector3 oldPos = terrainPos;
  DynamicMesh::ResetMesh(col, row);
  if (mesh) mesh->SetSubMeshCount(3);
  const Terrian* root = Root();
  const float s = root ? root->GetScaledCellSize() : 0.0f;
  // Old vertices fit the new grid only while the scaled cell size is unchanged; after a zoom the
  // points fall elsewhere.
  reuse = (s == scaledCellSize);
  if (!reuse) {
    scaledCellSize = s;
  } else {
    prevOriginCol = originCol;
    prevOriginRow = originRow;
    delta = oldPos - terrainPos;
    // Swapping keeps the allocations and makes the last build the previous one. It has to happen
    // before the clearing below, and the old origin must be saved before originCol and originRow
    // are overwritten.
    vertexIndexMap.swap(prevVertexIndexMap);
    vertices.swap(prevVertices);
    colors.swap(prevColors);
    cellRanges.swap(prevCellRanges);
    indices.swap(prevIndices);
    seaIndices.swap(prevSeaIndices);
    landIndices.swap(prevLandIndices);
    // Every previous vertex needs a slot, also in a build that carried more over than the usual bound.
    if (oldToNew.size() < prevVertices.size()) oldToNew.resize(prevVertices.size());
    // Only slots of previous vertices are ever read.
    std::fill_n(oldToNew.begin(), prevVertices.size(), 0);
    if (freshOld_.size() < prevVertices.size()) freshOld_.resize(prevVertices.size());
  }
  vertexCount = 0;
  pendingOld_ = 0;
  if (++buildStamp_ == 0) {  // wrapped: no stamp of an earlier build may match
    std::fill(blendStamp_.begin(), blendStamp_.end(), 0u);
    buildStamp_ = 1;
  }
  // Entries hold the vertex number plus 1, so 0 means that the point has no vertex yet.
  std::fill(vertexIndexMap.begin(), vertexIndexMap.end(), 0);
  std::fill(cellLevels.begin(), cellLevels.end(), 0);
  std::fill(cellRanges.begin(), cellRanges.end(), kNoRange);
  vertices.clear();
  uvs.clear();
  colors.clear();
  indices.clear();
  seaIndices.clear();
  landIndices.clear();
  originCol = col;
  originRow = row;
  uvOffsetU = UVOffsetFor(col, scaledCellSize, 5);
  uvOffsetV = UVOffsetFor(row, scaledCellSize, 5);
  allianceChanged = root && root->IsAllianceChanged();
}

// Cells outside the visible spans are left out altogether. For each new cell the list sizes before
// and after are recorded, which lets the next build copy its indices.
void TerrianMesh::MoveTo(int32_t col, int32_t row) {
  ResetMesh(col, row);
  const Terrian* root = Root();
  if (!root || !mesh) return;
  const int32_t R = rows, C = cols;
  const auto lists = Lists();
  const size_t spanRows = std::min(static_cast<size_t>(std::max(R, 0)), root->visibleSpans.size());
  for (size_t ri = 0; ri < spanRows; ++ri) {
    const int32_t r = static_cast<int32_t>(ri);
    const int32_t first = std::max(root->visibleSpans[ri][0], 0);
    const int32_t last = std::min(root->visibleSpans[ri][1], C - 1);
    if (root->visibleSpans[ri][0] >= root->visibleSpans[ri][1]) continue;
    for (int32_t c = first; c <= last;) {
      // Cells seen before come in runs: copied together.
      const int32_t runEnd = CarriedRunEnd(c, last, r);
      if (runEnd > c) {
        CopyCells(c, runEnd, r);
        c = runEnd;
        continue;
      }
      std::array<size_t, 3> before{};
      for (int k = 0; k < 3; ++k) before[k] = lists[k]->size();
      BuildCell(*root, c, r);
      std::array<size_t, 3> added{};
      for (int k = 0; k < 3; ++k) added[k] = lists[k]->size() - before[k];
      RecordCell(c, r, before, added);
      ++c;
    }
  }
  // Stitching writes heights straight into the vertices, so queued ones must be there by now. It
  // also needs the levels of both cells at an edge, hence after the loop.
  FlushOldVertices();
  StitchCells();

  mesh->SetVertices(vertices);
  mesh->SetUV(uvs);
  mesh->SetColors(colors);
  // The bounds depend on the vertices alone: once, not once per submesh.
  bool anySet = false;
  anySet |= mesh->SetTriangles(std::span<const uint32_t>(indices), 0, false);
  anySet |= mesh->SetTriangles(std::span<const uint32_t>(seaIndices), 1, false);
  anySet |= mesh->SetTriangles(std::span<const uint32_t>(landIndices), 2, false);
  if (anySet) mesh->RecalculateBounds();
  mesh->RecalculateNormals();
}

// Makes one quad for a plain cell, or subdivision x subdivision quads where the ground is low or
// near a shore transition. Both are decided at the cell's centre.
void TerrianMesh::BuildCell(const Terrian& root, int32_t c, int32_t r) {
  FlushOldVertices();  // new vertices go after the queued ones
  const float s = scaledCellSize;
  const float x = s * (static_cast<float>(c + originCol) + 0.5f);
  const float z = s * (static_cast<float>(r + originRow) + 0.5f);
  const float h = root.CalY(x, z);
  // Widens the fine zone with the zoom. At zoom 1 t is 1.1, so with Scale 1 heights between -0.22
  // and 0.605 get the fine grid.
  const float t = root.zoomScale * 0.5f + 0.6f;
  const float scale = root.Scale;
  const int32_t S = std::max(subdivision, 1);
  const bool fine = (h < t * 0.55f * scale && h > t * -0.2f * scale) || IsNearShore(root, x, z, t);
  const int32_t n = fine ? S : 1;
  // Step between quad corners in subdivided points: with a subdivision of 2, a fine cell steps by
  // 1 and a coarse one by 2, across the whole cell.
  const int32_t a = S / n;
  const auto lists = Lists();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t z0 = r * S + i * a;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t x0 = c * S + j * a;
      // GetVertexIndex adds each corner's flags as a side effect, so they must be cleared before
      // the four calls and read after them.
      flags.Clear();
      quad[0] = static_cast<uint32_t>(GetVertexIndex(root, x0, z0));
      quad[1] = static_cast<uint32_t>(GetVertexIndex(root, x0 + a, z0));
      quad[2] = static_cast<uint32_t>(GetVertexIndex(root, x0, z0 + a));
      quad[3] = static_cast<uint32_t>(GetVertexIndex(root, x0 + a, z0 + a));
      if (flags.inBand) AddQuadTriangles(*lists[0]);
      if (flags.seaSide) AddQuadTriangles(*lists[1]);
      if (flags.landSide) AddQuadTriangles(*lists[2]);
    }
  }
}

// Covers the strips just outside the band, where the shore blend changes quickly: at zoom 1,
// factors from -0.055 to 0 and from 1 to 1.055. Inside the band it answers false, and the height
// alone decides.
bool TerrianMesh::IsNearShore(const Terrian& root, float x, float z, float t) const {
  const float f = root.GetLandFactor(x, z);
  if (f < 0.0f) return f > -0.05f * t;
  return f > 1.0f && f - 1.0f < 0.05f * t;
}

// Returns the vertex number for a subdivided point and adds its blend to the current quad's flags,
// also when the vertex already exists.
int32_t TerrianMesh::GetVertexIndex(const Terrian& root, int32_t sx, int32_t sz) {
  const size_t at = static_cast<size_t>(sx) + static_cast<size_t>(sz) * static_cast<size_t>(gridStride);
  // Met before in this build: its number and blend are known.
  if (at < vertexIndexMap.size() && at < blendStamp_.size() && vertexIndexMap[at] > 0 &&
      blendStamp_[at] == buildStamp_) {
    flags.Classify(blendCache_[at]);
    return vertexIndexMap[at] - 1;
  }
  return AddVertex(root, sx, sz, at);
}

// Prefers a vertex that FindVertex can supply and makes a new one otherwise. The blend is needed
// either way, because the quad's flags depend on it.
int32_t TerrianMesh::AddVertex(const Terrian& root, int32_t sx, int32_t sz, size_t at) {
  int32_t idx = FindVertex(sx, sz);
  const float S = static_cast<float>(std::max(subdivision, 1));
  // World position of the point: with origin 10, a subdivision of 2 and sx = 5, it lies at 12.5
  // cells.
  const float x = scaledCellSize * (static_cast<float>(originCol) + static_cast<float>(sx) / S);
  const float z = scaledCellSize * (static_cast<float>(sz) / S + static_cast<float>(originRow));
  // A point's shore blend is asked for by every quad round it: once per build (same point, same value).
  float blend;
  if (at < blendStamp_.size() && blendStamp_[at] == buildStamp_) {
    blend = blendCache_[at];
  } else {
    blend = root.GetShoreBlend(x, z);
    if (at < blendStamp_.size()) {
      blendStamp_[at] = buildStamp_;
      blendCache_[at] = blend;
    }
  }
  if (idx < 0) {
    vertices.push_back(Vector3(x, root.CalY(x, z), z) - terrainPos);
    uvs.push_back(GroundUVAt(x, z, uvOffsetU, uvOffsetV));
    colors.push_back(VertexColor(root.GetAllianceAlpha(x, z), blend));
    vertexIndexMap[at] = vertexCount + 1;
    idx = vertexCount++;
  }
  flags.Classify(blend);
  return idx;
}

// Looks in this build first, then shifts the point into the previous window. This is more than a
// lookup: an old vertex found there is appended to the current streams.
int32_t TerrianMesh::FindVertex(int32_t sx, int32_t sz) {
  const size_t at = static_cast<size_t>(sx) + static_cast<size_t>(sz) * static_cast<size_t>(gridStride);
  if (at < vertexIndexMap.size() && vertexIndexMap[at] > 0) return vertexIndexMap[at] - 1;
  if (!reuse) return -1;
  const int32_t S = std::max(subdivision, 1);
  const int64_t dc = static_cast<int64_t>(originCol) - prevOriginCol;
  const int64_t dr = static_cast<int64_t>(originRow) - prevOriginRow;
  const int64_t pcx = sx / S + dc, pcz = sz / S + dr;
  // Checked per cell, because a column outside the old window would otherwise land on a slot of a
  // neighbouring row.
  if (pcx < 0 || pcx >= cols || pcz < 0 || pcz >= rows) return -1;
  // With the origin moved from 10 to 12 and a subdivision of 2, point 3 was point 3 + 4 = 7
  // before: both lie at 13.5 cells.
  const int64_t osx = sx + S * dc, osz = sz + S * dr;
  const size_t old = static_cast<size_t>(osx + osz * gridStride);
  if (old >= prevVertexIndexMap.size() || prevVertexIndexMap[old] <= 0) return -1;
  return MapOldVertex(static_cast<uint32_t>(prevVertexIndexMap[old] - 1));
}

// oldToNew also holds numbers plus 1, with 0 for a vertex not carried over yet, so each old vertex
// is copied once at most.
int32_t TerrianMesh::MapOldVertex(uint32_t o) {
  if (o < oldToNew.size() && oldToNew[o] - 1 >= 0) return oldToNew[o] - 1;
  return CopyOldVertex(o);
}

int32_t TerrianMesh::CopyOldVertex(uint32_t o) {
  // vertexCount already includes the queued vertices; appending before they are written would put
  // this one in the wrong slot.
  FlushOldVertices();
  oldToNew[o] = vertexCount + 1;
  AppendOldVertex(o);
  return vertexCount++;
}

// The UV is computed again because its offset follows the origin. The colour belongs to the world
// point and is kept, unless the territory changed.
void TerrianMesh::AppendOldVertex(uint32_t o) {
  const Vector3 p = prevVertices[o] + delta;
  vertices.push_back(p);
  const float wx = p.x + terrainPos.x, wz = p.z + terrainPos.z;
  uvs.push_back(GroundUVAt(wx, wz, uvOffsetU, uvOffsetV));
  colors.push_back(allianceChanged ? GetVertexColor(wx, wz) : prevColors[o]);
}

// Writes the queued vertices in queue order, which is the order CopyCells numbered them in.
// Calling it with an empty queue does nothing, so callers need not check.
void TerrianMesh::FlushOldVertices() {
  const size_t n = pendingOld_;
  if (n == 0) return;
  pendingOld_ = 0;
  // As AppendOldVertex for each. Sized first and written through locals: stores into the streams could
  // otherwise alias the members read per vertex, which the compiler would then reload every time.
  Vector3* outV = GrowBy(n, vertices);
  Vector2* outUV = GrowBy(n, uvs);
  Color* outC = GrowBy(n, colors);
  const uint32_t* fresh = freshOld_.data();
  const Vector3* prevV = prevVertices.data();
  const Color* prevC = prevColors.data();
  const Vector3 d = delta, origin = terrainPos;
  const float scale = uvScale;
  const float offU = static_cast<float>(uvOffsetU), offV = static_cast<float>(uvOffsetV);
  if (allianceChanged) {
    for (size_t k = 0; k < n; ++k) {
      const Vector3 p = prevV[fresh[k]] + d;
      outV[k] = p;
      const float wx = p.x + origin.x, wz = p.z + origin.z;
      outUV[k] = GroundUVAt(wx, wz, uvOffsetU, uvOffsetV);
      outC[k] = GetVertexColor(wx, wz);
    }
    return;
  }
  for (size_t k = 0; k < n; ++k) {
    const uint32_t o = fresh[k];
    const Vector3 p = prevV[o] + d;
    outV[k] = p;
    // GroundUVAt with its members in registers.
    outUV[k] = Vector2((p.x + origin.x) * scale + offU, (p.z + origin.z) * scale + offV);
    outC[k] = prevC[o];
  }
}

// Finds the index ranges this cell had in the previous build, by shifting it with the origin. Null
// means that nothing can be copied: no reuse, a cell outside the old window, or one without a
// record. The pointer is good until the next ResetMesh.
const uint32_t* TerrianMesh::PrevRanges(int32_t c, int32_t r) const {
  if (!reuse) return nullptr;
  const int64_t pc = static_cast<int64_t>(c) + originCol - prevOriginCol;
  const int64_t pr = static_cast<int64_t>(r) + originRow - prevOriginRow;
  if (pc < 0 || pc >= cols || pr < 0 || pr >= rows) return nullptr;
  const uint32_t* ranges = &prevCellRanges[static_cast<size_t>(pr * cols + pc) * 3];
  return ranges[0] != kNoRange || ranges[1] != kNoRange || ranges[2] != kNoRange ? ranges : nullptr;
}

// Returns c itself when the first cell has to be built anew, otherwise one past the last cell that
// can be copied.
int32_t TerrianMesh::CarriedRunEnd(int32_t c, int32_t last, int32_t r) const {
  while (c <= last && PrevRanges(c, r)) ++c;
  return c;
}

// Packs start and count into one number: start 18 and count 6 give 18 + 6 * 65536 = 393234.
void TerrianMesh::RecordCell(int32_t c, int32_t r, const std::array<size_t, 3>& before,
                             const std::array<size_t, 3>& added) {
  const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
  size_t most = 0;
  bool fits = true;
  std::array<uint32_t, 3> packed{};
  for (int k = 0; k < 3; ++k) {
    most = std::max(most, added[k]);
    if (added[k] == 0) continue;
    // A range that does not fit in 16 + 16 bits is not recorded, so the next build remakes the cell
    // instead of copying the wrong indices.
    if (before[k] > 0xFFFF || added[k] > 0xFFFF) fits = false;
    packed[k] = static_cast<uint32_t>(before[k]) | (static_cast<uint32_t>(added[k]) << 16);
  }
  for (int k = 0; k < 3; ++k) cellRanges[cell * 3 + static_cast<size_t>(k)] = fits ? packed[k] : kNoRange;
  // One quad is two triangles, six indices, so up to 6 in the fullest list means a coarse cell.
  // With a subdivision of 2, a fine cell's four quads share three lists, so one list gets at least
  // two quads, 12 indices.
  cellLevels[cell] = most < 7 ? 1 : 2;
}

// Copies cells c0 up to but not including c1, each of which must have previous ranges. The first
// pass measures and makes room; the second renumbers the indices, because old vertex numbers do
// not hold in the new streams.
void TerrianMesh::CopyCells(int32_t c0, int32_t c1, int32_t r) {
  const auto lists = Lists();
  const auto prevLists = PrevLists();
  // The run's previous cells are neighbours in one previous row, so their ranges follow each other.
  const uint32_t* firstRanges = PrevRanges(c0, r);
  const size_t cells = static_cast<size_t>(c1 - c0);
  // Room for every range of the run at once (a range past the end of its old list copies nothing).
  std::array<size_t, 3> base{}, oldSize{};
  std::array<const uint32_t*, 3> from{};
  std::array<uint32_t*, 3> out{};
  for (int k = 0; k < 3; ++k) {
    oldSize[k] = prevLists[k]->size();
    size_t total = 0;
    for (size_t i = 0; i < cells; ++i) {
      const uint32_t packed = firstRanges[i * 3 + static_cast<size_t>(k)];
      const size_t start = packed & 0xFFFFu, count = packed >> 16;
      if (packed != kNoRange && start + count <= oldSize[k]) total += count;
    }
    base[k] = lists[k]->size();
    lists[k]->resize(base[k] + total);
    out[k] = lists[k]->data() + base[k];
    from[k] = prevLists[k]->data();
  }
  // oldToNew has a slot for every previous vertex (ResetMesh).
  const size_t oldCount = std::min(prevVertices.size(), oldToNew.size());
  // Previous vertices met for the first time are numbered in order and queued; the queue is copied before
  // any other vertex is added, so the vertices come out in the same order as with one copy at each first
  // meeting. Each previous vertex is queued once at most.
  uint32_t* fresh = freshOld_.data();
  size_t pending = pendingOld_;
  int32_t next = vertexCount;
  int32_t* map = oldToNew.data();
  std::array<size_t, 3> written{};
  for (size_t i = 0; i < cells; ++i) {
    const uint32_t* ranges = firstRanges + i * 3;
    std::array<size_t, 3> before{}, added{};
    for (int k = 0; k < 3; ++k) {
      // The range is recorded at its new place in the list, so the following build can copy the
      // cell again.
      before[k] = base[k] + written[k];
      const uint32_t packed = ranges[k];
      const size_t start = packed & 0xFFFFu, count = packed >> 16;
      if (packed == kNoRange || start + count > oldSize[k]) continue;
      const size_t w =
          RenumberOldIndices(from[k] + start, count, oldCount, map, fresh, pending, next, out[k] + written[k]);
      written[k] += w;
      added[k] = w;
    }
    RecordCell(c0 + static_cast<int32_t>(i), r, before, added);
  }
  // Fewer indices may have been written than were reserved, so the lists are cut back to what was
  // written.
  for (int k = 0; k < 3; ++k) lists[k]->resize(base[k] + written[k]);
  pendingOld_ = pending;
  // Counts the queued vertices as if they were present; the next flush has to come before anything
  // else is added.
  vertexCount = next;
}

// Each cell looks only at its next column and next row, so a shared edge is handled once. Level 0
// marks cells without ground.
void TerrianMesh::StitchCells() {
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      const int32_t e = cellLevels[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
      if (e == 0) continue;
      if (c + 1 < cols) StitchEdge(c + 1, r, e, true);
      if (r + 1 < rows) StitchEdge(c, r + 1, e, false);
    }
  }
}

// Acts when one side of the edge is coarse and the other fine. The coarse side is a straight line
// between its corners, so the fine side's points in between are moved onto that line, or a gap
// would show.
void TerrianMesh::StitchEdge(int32_t c, int32_t r, int32_t e, bool vertical) {
  const int32_t n = cellLevels[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
  if (n == 0 || n == e) return;
  const Terrian* root = Root();
  const float s = scaledCellSize;
  const float x0 = s * static_cast<float>(c + originCol), z0 = s * static_cast<float>(r + originRow);
  const float h0 = root->CalY(x0, z0);
  const float h1 = vertical ? root->CalY(x0, s * static_cast<float>(r + 1 + originRow))
                            : root->CalY(s * static_cast<float>(c + 1 + originCol), z0);
  const int32_t S = std::max(subdivision, 1);
  // Starts at 1 and stops before S, because the corners are shared and already agree; without
  // subdivision there is nothing to move.
  for (int32_t i = 1; i < S; ++i) {
    const int32_t idx = vertical ? FindVertex(c * S, r * S + i) : FindVertex(c * S + i, r * S);
    if (idx < 0) continue;
    // With S = 2 and corner heights of 1 and 2, the middle point goes to 1.5 whatever the noise
    // gave there. Subtracting terrainPos.y brings the world height back to the mesh's own space.
    vertices[static_cast<size_t>(idx)].y =
        h0 + (h1 - h0) * static_cast<float>(i) / static_cast<float>(S) - terrainPos.y;
  }
}
