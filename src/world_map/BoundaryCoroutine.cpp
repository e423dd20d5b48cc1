/*
 * Turns closed border outlines into two indexed meshes: a sloping area band beside the border and
 * a thin strip along the band's far edge. Setup derives lengths and height limits from the
 * terrain, and Prepare copies what a build reads, so DoWork can run on another thread. DoWork
 * takes each outline through resampling, the search for low runs, shaping, band and strip.
 * FindLowRuns closes the list by repeating its first point, ShapeBorder keeps it closed, and the
 * band and strip builders wrap around on that.
 */
#include "world_map/BoundaryCoroutine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/math/Mathf.h"
#include "engine/threading/ThreadPool.h"
#include "foundation/MathUtils.h"
#include "foundation/MyPacker.h"

using engine::Color;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace Vantor {

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;

float Horizontal(const Vector3& a, const Vector3& b) { return Vector2::Distance({a.x, a.z}, {b.x, b.z}); }
Vector2 Flat(const Vector3& v) { return {v.x, v.z}; }

}  // namespace

// Heights grow with the terrain's Scale while the noise frequency shrinks by it: at Scale 2,
// landHeight is 0.5 and jitterFreq 0.075. fillHeight < landHeight < lowHeight < highHeight holds
// at any positive Scale.
void BoundaryCoroutine::Setup(TerrianMesh* ground, float band, float jitter, int32_t divisions, float thick) {
  groundMesh = ground;
  terrain = ground ? ground->terrain.get() : nullptr;
  const Terrian* root = terrain.get();
  const float S = root ? root->Scale : 1.0f;
  const float tile = root ? root->GetTileSize() : 1.0f;
  jitterFreq = 0.15f / S;
  landHeight = 0.25f * S;
  fillHeight = 0.2f * S;
  lowHeight = 0.3f * S;
  highHeight = 0.8f * S;
  bandWidth = band;
  jitterAmp = tile * jitter;
  segLen = tile / static_cast<float>(divisions);
  insideThick = thick;
}

// Must not run during a build, since it replaces the input and snapshot that DoWork reads. Without
// a terrain the snapshot keeps its defaults, and VertexColor takes the empty alliance as strength
// 0.
void BoundaryCoroutine::Prepare(std::vector<StringBytes> outlines, Color color) {
  canceled.store(false, std::memory_order_relaxed);
  finished.store(false, std::memory_order_relaxed);
  input_ = std::move(outlines);
  color_ = color;
  snap_ = Snapshot{};
  if (const Terrian* root = terrain.get()) {
    snap_.shape = root->shape;
    if (root->allianceMap) snap_.alliance = *root->allianceMap;
    snap_.tileSize = root->GetTileSize();
  }
  if (const TerrianMesh* ground = groundMesh.get()) {
    snap_.uvScale = ground->uvScale;
    snap_.uvOffsetU = ground->uvOffsetU;
    snap_.uvOffsetV = ground->uvOffsetV;
  }
  snap_.insideThick = insideThick;
  snap_.lineUGap = LineUGap;
}

bool BoundaryCoroutine::Start(std::vector<StringBytes> outlines, Color color) {
  Prepare(std::move(outlines), color);
  std::shared_ptr<BoundaryCoroutine> self = weak_from_this().lock();
  if (self && engine::ThreadPool::Instance().QueueWork([self] { self->DoWork(); })) return true;
  // Set before `finished`, so a reader that acquires `finished` also sees the cancel.
  canceled.store(true, std::memory_order_relaxed);
  finished.store(true, std::memory_order_release);
  return false;
}

void BoundaryCoroutine::CheckCancel() const {
  if (canceled.load(std::memory_order_acquire)) throw std::runtime_error("canceled");
}

Vector2 BoundaryCoroutine::GroundUV(float x, float z) const {
  return {snap_.uvScale * x + static_cast<float>(snap_.uvOffsetU),
          snap_.uvScale * z + static_cast<float>(snap_.uvOffsetV)};
}

Color BoundaryCoroutine::VertexColor(float x, float z) const {
  const float alpha = snap_.alliance ? snap_.alliance->GetAlpha(x, z, snap_.tileSize) : 0.0f;
  return TerrianMesh::VertexColor(alpha, snap_.shape.GetShoreBlend(x, z));
}

void BoundaryCoroutine::Classify(float x, float z) { flags_.Classify(snap_.shape.GetShoreBlend(x, z)); }

Vector2 BoundaryCoroutine::SideNormal(Vector2 d) { return MathUtils::Rotate(d, -kHalfPi).normalized(); }

Vector2 BoundaryCoroutine::BisectorNormal(Vector2 in, Vector2 out) {
  return MathUtils::Rotate((in.normalized() + out.normalized()).normalized(), -kHalfPi);
}

// Every outline appends to the same lists, so indices run on from one outline to the next. After a
// cancel or an exception the lists may still hold earlier outlines, so `canceled` has to be read
// before they are used.
void BoundaryCoroutine::DoWork() {
  areaVertices.clear();
  areaUVs.clear();
  areaColors.clear();
  for (auto& list : areaIndices) list.clear();
  outlineVertices.clear();
  outlineUVs.clear();
  outlineColors.clear();
  outlineIndices.clear();
  try {
    for (const StringBytes& outline : input_) {
      points_.clear();  // the reader appends
      MyPacker::UnpackToVector2s(outline, points_);
      CheckCancel();
      ResampleBorder(points_, resampled_);
      // Covers an outline without points, one over the cap and one whose edges all round to
      // nothing; FindLowRuns calls front() and needs a point.
      if (resampled_.empty()) throw std::runtime_error("an outline resampled to no point");
      CheckCancel();
      const Runs runs = FindLowRuns(resampled_);
      ShapeBorder(resampled_, runs);
      BuildAreaBand(resampled_);
      CheckCancel();
    }
  } catch (const std::exception&) {
    canceled.store(true, std::memory_order_relaxed);
  }
  finished.store(true, std::memory_order_release);
}

// Starts at the point with the largest x, then the largest y, so the result does not depend on
// which vertex the outline listed first.
void BoundaryCoroutine::ResampleBorder(std::vector<Vector2>& points, std::vector<Vector2>& out) const {
  out.clear();
  if (points.empty()) return;
  size_t startAt = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const Vector2& p = points[i];
    const Vector2& best = points[startAt];
    if (p.x > best.x || (p.x == best.x && p.y > best.y)) startAt = i;
  }
  std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(startAt), points.end());
  const size_t n = points.size();
  int64_t total = 0;
  // Counts before allocating and stops once the sum passes the cap, so an oversized outline
  // reserves nothing.
  for (size_t i = 0; i < n; ++i) {
    total += std::max(Mathf::RoundToInt((points[(i + 1) % n] - points[i]).magnitude() / segLen), 0);
    if (total > kMaxResampledPoints) return;
  }
  out.reserve(static_cast<size_t>(total));
  for (size_t i = 0; i < n; ++i) {
    const Vector2 a = points[i];
    const Vector2 d = points[(i + 1) % n] - a;
    // With segLen 0.5, an edge of length 2 gives k = 4 and points at 0, 1/4, 1/2 and 3/4 of it;
    // its end is the next edge's j = 0. An edge rounding to k = 0 adds nothing, so repeated points
    // never divide by zero.
    const int32_t k = Mathf::RoundToInt(d.magnitude() / segLen);
    for (int32_t j = 0; j < k; ++j) out.push_back(a + d * (static_cast<float>(j) / static_cast<float>(k)));
  }
}

// Between the two limits the ground half a tile to the side decides: at Scale 1, a point at height
// 0.5 is low if the ground there is at 0.2.
bool BoundaryCoroutine::IsLowPoint(const std::vector<Vector2>& list, size_t i) const {
  const Vector2 p = list[i];
  const Vector2 n = SideNormal(list[(i + 1) % list.size()] - p);
  const float h = CalY(p);
  if (h < lowHeight) return true;
  if (h >= highHeight) return false;
  return CalY(p + n * (snap_.tileSize * 0.5f)) < lowHeight;
}

void BoundaryCoroutine::AddRun(Runs& runs, int32_t start, int32_t end) {
  if (start >= end) return;
  // Runs arrive in index order and close neighbours merge: (2, 6) then (9, 12) become (2, 12),
  // while (2, 6) and (10, 12) stay separate.
  if (!runs.empty() && runs.back().second >= start - 3) {
    runs.back().second = end;
    return;
  }
  runs.emplace_back(start, end);
}

// A run reaches from the high point before a low stretch to the high point after it; the detour
// keeps both ends and moves what lies between.
BoundaryCoroutine::Runs BoundaryCoroutine::FindLowRuns(std::vector<Vector2>& list) const {
  Runs runs;
  bool open = false;
  int32_t start = 0;
  const int32_t count = static_cast<int32_t>(list.size());
  for (int32_t i = 0; i < count; ++i) {
    if (!open) {
      if (!IsLowPoint(list, static_cast<size_t>(i))) continue;
      if (i > 0) {
        start = i - 1;
        open = true;
        continue;
      }
      // A low stretch through the first point: the nearest high point before it becomes the start.
      int32_t k = count - 1;
      while (k >= 1 && IsLowPoint(list, static_cast<size_t>(k))) --k;
      // No high point exists to start from, so there are no runs and the outline gets no detour.
      if (k < 1) break;
      std::rotate(list.begin(), list.begin() + k, list.end());
      // Skips the points already tested: with 10 points and k = 7, old point 7 moves to index 0
      // and old point 0 to index 3, so the loop goes on at 4.
      i += count - k;
      start = 0;
      open = true;
    } else if (!IsLowPoint(list, static_cast<size_t>(i))) {
      AddRun(runs, start, i);
      open = false;
    }
  }
  // Closes the list. A run still open can then end on the copy of the first point, which is high
  // in that case.
  list.push_back(list.front());
  if (open) AddRun(runs, start, static_cast<int32_t>(list.size()) - 1);
  return runs;
}

void BoundaryCoroutine::ShapeBorder(std::vector<Vector2>& list, const Runs& runs) const {
  int32_t shift = 0;
  // Run indices date from before the detours, so each moves on by the points that earlier runs
  // inserted.
  for (const auto& [start, end] : runs) shift += DetourLowRun(list, start + shift, end + shift);

  const size_t count = list.size();
  if (count >= 3) {
    // Keeps the point as it was before its shift, so the normals come from the border without
    // jitter. Noise of 0.75 moves a point by half of jitterAmp.
    Vector2 previous = list[0];
    for (size_t i = 1; i + 1 < count; ++i) {
      const Vector2 p = list[i];
      const Vector2 n = BisectorNormal(p - previous, list[i + 1] - p);
      const float noise = Mathf::PerlinNoise(p.x * jitterFreq, p.y * jitterFreq);
      list[i] = p + n * (jitterAmp * (2.0f * noise - 1.0f));
      previous = p;
    }
    for (size_t i = 0; i + 2 <= count - 1; ++i) {
      if (MathUtils::AngleFromToInAbsPi(list[i + 1] - list[i], list[i + 2] - list[i + 1]) > kCornerLimit)
        list[i + 1] = (list[i] + list[i + 2]) * 0.5f;
    }
  }
  if (count >= 2) {
    // The loops above leave both ends alone; one shared midpoint smooths the seam and keeps the
    // list closed.
    const Vector2 mid = (list[1] + list[count - 2]) * 0.5f;
    list.front() = mid;
    list.back() = mid;
  }
}

int32_t BoundaryCoroutine::DetourLowRun(std::vector<Vector2>& list, int32_t start, int32_t end) const {
  // Copied, since the insertions below shift the elements and may reallocate the list.
  const Vector2 E = list[static_cast<size_t>(end)];
  int32_t counter = 0;
  int32_t inserted = 0;
  for (int32_t j = start + 1; j < end; ++j) {
    const Vector2 P = list[static_cast<size_t>(j - 1)];
    if ((list[static_cast<size_t>(j)] - P).magnitude() < segLen * 0.4f) continue;
    const Vector2 n = SideNormal(E - P);
    Vector2 Q = PushOntoLand((P + E) * 0.5f, n, landHeight);
    const bool last = j == end - 1;
    if (!last) {
      // The first of the steps left from P to E: end - j = 3 gives t = 1/4. Q is the control
      // point, so the path bends towards land instead of running straight to E.
      const float t = 1.0f / static_cast<float>(end - j + 1);
      Q = PushOntoLand(MathUtils::Bezier(P, Q, E, t), n, landHeight);
    }
    list[static_cast<size_t>(j)] = Q;
    const int32_t k = SubdivideOnLand(list, j, counter);
    inserted += k;
    if (last) {
      // Q now sits at j + k, so this fills the remaining segment from Q to E.
      inserted += SubdivideOnLand(list, j + k + 1, counter);
      break;
    }
    end += k;
    j += k;
  }
  return inserted;
}

// The steps of 0.5, 1, 2.5 and 5 tiles add up, so the probes lie 0.5, 1.5, 4 and 9 tiles from the
// start. If none is above the threshold, the last probe is returned although it is still low.
Vector2 BoundaryCoroutine::PushOntoLand(Vector2 p, Vector2 n, float threshold) const {
  if (CalY(p) > threshold) return p;
  Vector2 q = p;
  for (int i = 0; i < 4; ++i) {
    q = p + n * (static_cast<float>(i * i + 1) * snap_.tileSize * 0.5f);
    if (CalY(q) > threshold) break;
    p = q;
  }
  // After a hit p is low and q high, and each halving keeps it so. A midpoint less than 20 percent
  // above the threshold ends the search: for 0.25, one below 0.3.
  for (int i = 0; i < 4; ++i) {
    const Vector2 m = (p + q) * 0.5f;
    const float h = CalY(m);
    if (h > threshold) {
      if (h < threshold * 1.2f) return m;
      q = m;
    } else {
      p = m;
    }
  }
  return q;
}

int32_t BoundaryCoroutine::SubdivideOnLand(std::vector<Vector2>& list, int32_t i, int32_t& counter) const {
  // The recursion shares `counter`, which bounds depth and list growth when pushed points keep
  // stretching their segments.
  if (counter >= kMaxInsertsPerRun) return 0;
  if (i < 1 || static_cast<size_t>(i) >= list.size()) return 0;
  const Vector2 A = list[static_cast<size_t>(i - 1)], B = list[static_cast<size_t>(i)];
  // A segment of 2.2 segLen gets k = 2 points and so three pieces of about 0.73; a piece needs
  // splitting again only where a push has lengthened it.
  const int32_t k = Mathf::SaturatingToInt((B - A).magnitude() / segLen);
  if (k <= 0) return 0;
  const Vector2 n = SideNormal(B - A);
  int32_t inserted = 0;
  // The cap also ends this loop, so a long segment cannot insert beyond it.
  for (int32_t t = 1; t <= k && counter < kMaxInsertsPerRun; ++t) {
    Vector2 p = A + (B - A) * (static_cast<float>(t) / static_cast<float>(k + 1));
    if (!(CalY(p) > fillHeight)) p = PushOntoLand(p, n, fillHeight);
    // The new point lands at i, so the recursion refines the piece ending in it; i then moves on
    // to B again.
    list.insert(list.begin() + i, p);
    ++counter;
    ++inserted;
    if (counter < kMaxInsertsPerRun) {
      const int32_t m = SubdivideOnLand(list, i, counter);
      inserted += m;
      i += m + 1;
    } else {
      i += 1;
    }
  }
  if (counter < kMaxInsertsPerRun) inserted += SubdivideOnLand(list, i, counter);
  return inserted;
}

void BoundaryCoroutine::AddAreaVertex(float x, float y, float z) {
  areaVertices.emplace_back(x, y, z);
  areaUVs.push_back(GroundUV(x, z));
  areaColors.push_back(VertexColor(x, z));
}

// Each border point adds two vertices: itself at an even offset from `base`, and at the next odd
// one a point about bandWidth to the side, raised by 0.34 of that width.
void BoundaryCoroutine::BuildAreaBand(const std::vector<Vector2>& list) {
  const size_t count = list.size();
  if (count < 2) return;
  const size_t base = areaVertices.size();
  const float halfSeg = segLen * 0.5f;
  const float lift = bandWidth * 0.34f;
  const auto offsetAt = [&](size_t i) {
    const Vector2 prev = i == 0 ? list[count - 2] : list[i - 1];
    const Vector2 next = i == count - 1 ? list[1] : list[i + 1];
    return list[i] + BisectorNormal(list[i] - prev, next - list[i]) * bandWidth;
  };

  const Vector2 o0 = offsetAt(0);
  const float h0 = CalY(list[0]);
  AddAreaVertex(list[0].x, h0, list[0].y);
  AddAreaVertex(o0.x, h0 + lift, o0.y);
  Vector2 prevOffset = o0;
  Vector2 prevDir;
  bool hasDir = false;
  Vector2 nextOffset = offsetAt(1);

  for (size_t i = 1; i < count; ++i) {
    const Vector2 oi = nextOffset;
    Vector2 chosen;
    if (i + 1 < count) {
      nextOffset = offsetAt(i + 1);
      Vector2 candidate = oi;
      const Vector2 ahead = nextOffset - prevOffset;
      if (hasDir && MathUtils::AngleFromToInAbsPi(prevDir, ahead) < kHalfPi)
        candidate = (prevOffset + nextOffset + oi) / 3.0f;
      // Where offset points bunch up in a bend, reusing the previous position shrinks that side of
      // the quad to nothing.
      chosen = Vector2::Distance(candidate, prevOffset) < halfSeg ? prevOffset : candidate;
    } else {
      const Vector2 first = Flat(areaVertices[base + 1]);
      chosen = (oi + first) * 0.5f;
      if (Vector2::Distance(chosen, prevOffset) < halfSeg) chosen = prevOffset;
      // Joins the band's end to its start: leading offset vertices within halfSeg of the closing
      // one move onto it with their uv and colour, up to the first that lies farther away.
      for (size_t v = base + 1; v < areaVertices.size(); v += 2) {
        Vector3& vertex = areaVertices[v];
        if (Vector2::Distance(Flat(vertex), chosen) >= halfSeg) break;
        vertex.x = chosen.x;
        vertex.z = chosen.y;
        areaUVs[v] = GroundUV(vertex.x, vertex.z);
        areaColors[v] = VertexColor(vertex.x, vertex.z);
      }
    }
    if (chosen != prevOffset) {
      prevDir = chosen - prevOffset;
      hasDir = true;
    }
    const float h = CalY(list[i]);
    AddAreaVertex(list[i].x, h, list[i].y);
    AddAreaVertex(chosen.x, h + lift, chosen.y);
    prevOffset = chosen;

    const uint32_t q = static_cast<uint32_t>(base + 2 * i);
    quad_ = {q - 2, q - 1, q, q + 1};
    flags_.Clear();
    for (uint32_t v : quad_) Classify(areaVertices[v].x, areaVertices[v].z);
    const std::array<uint32_t, 6> tri = {quad_[0], quad_[2], quad_[1], quad_[1], quad_[2], quad_[3]};
    // The three tests are independent, so one quad can enter several lists, all indexing the same
    // vertices.
    if (flags_.inBand) areaIndices[0].insert(areaIndices[0].end(), tri.begin(), tri.end());
    if (flags_.seaSide) areaIndices[1].insert(areaIndices[1].end(), tri.begin(), tri.end());
    if (flags_.landSide) areaIndices[2].insert(areaIndices[2].end(), tri.begin(), tri.end());
  }
  BuildOutlinePoints(base, outlinePoints_);
  BuildOutlineStrip(outlinePoints_);
}

void BoundaryCoroutine::BuildOutlinePoints(size_t base, std::vector<Vector3>& out) const {
  out.clear();
  const size_t bandVertices = areaVertices.size() - base;
  const size_t m = bandVertices / 2;
  if (m == 0) return;
  const auto V = [&](size_t e) { return areaVertices[base + 1 + 2 * e]; };
  out.push_back(V(0));
  if (bandVertices <= 3) return;
  const float halfSeg = segLen * 0.5f;
  for (size_t e = 1; e < m; ++e) {
    const Vector3 ve = V(e);
    if (e == m - 1) {
      // The points between the first and the last all lay within halfSeg of the first, so no loop
      // is left and out[1] would not exist.
      if (out.size() < 2) {
        out.clear();
        return;
      }
      const Vector3 previous = out.back();
      out.push_back(ve);
      const Vector3 joined = (previous + ve + out[1]) / 3.0f;
      out.front() = joined;
      out.back() = joined;
      return;
    }
    const Vector3 lastKept = out.back();
    if (Horizontal(ve, lastKept) <= halfSeg) continue;
    if (e + 1 < m - 1) {
      const Vector3 further = V(e + 1);
      if (MathUtils::AngleFromToInAbsPi(Flat(ve - lastKept), Flat(further - ve)) > kHalfPi) {
        out.push_back((lastKept + ve + further) / 3.0f);
        continue;
      }
    }
    out.push_back(ve);
  }
}

void BoundaryCoroutine::BuildOutlineStrip(const std::vector<Vector3>& points) {
  const size_t n = points.size();
  if (n < 2) return;
  const float thick = snap_.insideThick;
  const uint32_t base = static_cast<uint32_t>(outlineVertices.size());
  float u = 0.0f;
  Vector2 prevDir;
  const auto addQuad = [&](uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1) {
    outlineIndices.insert(outlineIndices.end(), {a0, b0, a1, a1, b0, b1});
  };
  for (size_t k = 0; k < n; ++k) {
    const Vector3& p = points[k];
    const Vector2 d = k + 1 < n ? Flat(points[k + 1] - p).normalized() : prevDir;
    Vector2 offset;
    if (k == 0) {
      offset = SideNormal(d) * thick;
    } else {
      const float h = MathUtils::AngleFromToInAbsPi(prevDir, d) * 0.5f;
      // Lengthens the offset at a bend to hold the strip's width: a 90 degree turn gives thick /
      // cos 45, about 1.41 thick. The floor of 0.6 limits a sharp turn to 1.67 thick.
      offset = BisectorNormal(prevDir, d) * (thick / std::max(0.6f, std::cos(h)));
    }
    Vector3 inner(p.x + offset.x, p.y, p.z + offset.y);
    if (k + 1 < n) {
      if (k > 0) {
        // The last vertex is the previous pair's inner one; at k = 0 it could belong to another
        // outline.
        const Vector3& previous = outlineVertices.back();
        if (Horizontal(inner, previous) < thick) inner = previous;
      }
      outlineVertices.push_back(p);
      outlineVertices.push_back(inner);
      outlineUVs.emplace_back(u, 0.0f);
      outlineUVs.emplace_back(u, 0.9f);
      outlineColors.push_back(color_);
      outlineColors.push_back(color_);
      if (k > 0) {
        const uint32_t q = static_cast<uint32_t>(outlineVertices.size()) - 4;
        addQuad(q, q + 1, q + 2, q + 3);
      }
      u += snap_.lineUGap;
    } else {
      // The closing point adds no vertices: the first inner vertex takes the joined position,
      // inner vertices after it within `thick` snap along, and the last quad leads back to `base`.
      Vector3& first = outlineVertices[base + 1];
      const Vector3& previous = outlineVertices.back();
      Vector3 target = (first + inner) * 0.5f;
      if (Horizontal(target, previous) < thick) target = previous;
      first = target;
      for (size_t v = base + 3; v < outlineVertices.size(); v += 2) {
        if (Horizontal(outlineVertices[v], target) >= thick) break;
        outlineVertices[v] = target;
      }
      const uint32_t last = static_cast<uint32_t>(outlineVertices.size()) - 2;
      addQuad(last, last + 1, base, base + 1);
    }
    prevDir = d;
  }
}

}  // namespace Vantor
