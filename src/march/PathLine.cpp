/*
 * Turns a list of points into a ribbon of vertex pairs and keeps it in step with its batch. The
 * Initiate variants all end in Setup, which rebuilds the strip and either refreshes it in place or
 * takes the line out and puts it back. The Fill methods then copy the strip, colour and speed into
 * the batch's streams from the line's start index on. The point-by-point and byte variants share
 * one static list, so one such build must finish before the next begins.
 */
#include "march/PathLine.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/threading/MainThreadQueue.h"
#include "foundation/MathUtils.h"
#include "foundation/MyPacker.h"
#include "march/LineManager.h"

using engine::Vector2;
using engine::Vector3;

PathLine::PathLine(RectsGroup* group, float width, float uvRatio, float uvHeight)
    : group_(group), width_(width), uvRatio_(uvRatio), uvHeight_(uvHeight) {}

std::shared_ptr<PathLine> PathLine::Create(std::string_view materialName, float width, float uvRatio, float uvHeight) {
  return Create(LineManager::Instance().GetRectsGroup(materialName), width, uvRatio, uvHeight);
}

std::shared_ptr<PathLine> PathLine::Create(RectsGroup* group, float width, float uvRatio, float uvHeight) {
  return std::make_shared<PathLine>(group, width, uvRatio, uvHeight);
}

std::shared_ptr<engine::Material> PathLine::GetMaterial(std::string_view materialName) {
  RectsGroup* group = LineManager::Instance().GetRectsGroup(materialName);
  return group != nullptr ? group->Material() : nullptr;
}

std::vector<Vector3>& PathLine::ScratchPoints() {
  static std::vector<Vector3> points;
  return points;
}

void PathLine::SetStartIndex(int index) {
  // Read before the base call, so that joining and leaving can be told from a move within the
  // batch.
  const bool wasInGroup = IsInGroup();
  Rects::SetStartIndex(index);
  if (!wasInGroup && index >= 0) {
    // lock() gives null for a line that no shared_ptr owns, where shared_from_this() would throw.
    heldByBatch_ = weak_from_this().lock();
  } else if (wasInGroup && index < 0 && heldByBatch_ != nullptr) {
    // Let go once the batch is done with this call: the group may still be walking its items.
    engine::MainThreadQueue::Instance().Post([held = std::move(heldByBatch_)] {});
  }
}

void PathLine::Initiate(const Vector3& from, const Vector3& to) { Setup(SubdivideSegment(from, to), 0.0f); }

void PathLine::InitiateByBytes(const Vantor::StringBytes& bytes, float uOffset) {
  // A point takes 12 bytes, three floats. The check comes before the shared list is cleared, so a
  // refusal changes nothing.
  if (bytes.bytes != nullptr && bytes.bytes->size() / 12 > kMaxPoints) {
    engine::Log::Warning("PathLine.InitiateByBytes: more than " + std::to_string(kMaxPoints) + " points are refused");
    return;
  }
  std::vector<Vector3>& points = ScratchPoints();
  points.clear();
  Vantor::MyPacker::UnpackToVector3s(bytes, points);
  Setup(points, uOffset);
}

void PathLine::InitiatePrepare() { ScratchPoints().clear(); }

void PathLine::InitiateAdd(const Vector3& point) {
  std::vector<Vector3>& points = ScratchPoints();
  if (points.size() < kMaxPoints) points.push_back(point);
}

void PathLine::InitiatePush() { Setup(ScratchPoints(), 0.0f); }

void PathLine::SetColor(const engine::Color& value) {
  if (value == color_) return;
  color_ = value;
  // Out of the batch the streams are written when the line joins; a refresh would make it join.
  if (RectsGroup* group = Group(); group != nullptr && IsInGroup()) group->RefreshItem(this, false, false, true, false);
}

void PathLine::SetSpeed(float value) {
  if (value == speed_) return;
  speed_ = value;
  if (RectsGroup* group = Group(); group != nullptr && IsInGroup()) group->RefreshItem(this, false, false, false, true);
}

void PathLine::FillVertices(std::span<Vector3> positions) {
  // A negative start index becomes a huge size_t, so the check below rejects it along with one
  // past the end.
  const size_t start = static_cast<size_t>(StartIndex());
  if (start >= positions.size()) return;
  const size_t n = std::min(vertices_.size(), positions.size() - start);
  std::copy_n(vertices_.begin(), n, positions.begin() + static_cast<std::ptrdiff_t>(start));
}

void PathLine::FillUVs(std::span<Vector2> uvs) {
  const size_t start = static_cast<size_t>(StartIndex());
  if (start >= uvs.size()) return;
  const size_t n = std::min(uvs_.size(), uvs.size() - start);
  std::copy_n(uvs_.begin(), n, uvs.begin() + static_cast<std::ptrdiff_t>(start));
}

void PathLine::FillColor(std::span<engine::Color> colors) {
  const size_t start = static_cast<size_t>(StartIndex());
  if (start >= colors.size()) return;
  const size_t n = std::min(vertices_.size(), colors.size() - start);
  std::fill_n(colors.begin() + static_cast<std::ptrdiff_t>(start), n, color_);
}

void PathLine::FillUV2s(std::span<Vector2> uv2s) {
  const size_t start = static_cast<size_t>(StartIndex());
  if (start >= uv2s.size()) return;
  const size_t n = std::min(uvs_.size(), uv2s.size() - start);
  std::fill_n(uv2s.begin() + static_cast<std::ptrdiff_t>(start), n, Vector2(speed_, 100.0f));
}

std::vector<Vector3> PathLine::SubdivideSegment(const Vector3& from, const Vector3& to) const {
  const float length = (to - from).magnitude();
  // r is the segment's u span in units of MaxUSpan. With width 1, ratio 1 and length 6000, r is
  // about 2.93 and k is 2, giving three sections of 2000.
  const float r = length / (width_ * MaxUSpan / uvRatio_);
  // Held to the cap; NaN (no length, no width) cuts nothing.
  const float cut = r - 0.5f;
  const int k = cut >= static_cast<float>(kMaxSubdivisions) ? kMaxSubdivisions : cut > 0.0f ? static_cast<int>(cut) : 0;
  std::vector<Vector3> points;
  points.reserve(static_cast<size_t>(std::max(k, 0)) + 2);
  points.push_back(from);
  for (int i = 1; i <= k; ++i)
    points.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(k + 1)));
  points.push_back(to);
  return points;
}

void PathLine::Setup(const std::vector<Vector3>& points, float offset) {
  // trunc keeps the sign: 2.25 becomes 0.25 and -1.25 becomes -0.25.
  uOffset_ = offset - std::trunc(offset);
  RectsGroup* group = Group();
  if (IsInGroup()) {
    // An equal point count means an equal vertex count, so the line can keep its place in the
    // batch. Colour and speed are not refreshed, as BuildStrip touches neither.
    if (static_cast<int>(points.size()) == Segments() + 1) {
      BuildStrip(points);
      if (group != nullptr) group->RefreshItem(this, true, true, false, false);
      return;
    }
    // Items may not change size inside a group.
    SetInGroup(false, group);
  }
  // The strip is rebuilt only after the line has left, because Segments() is derived from
  // vertices_ and would otherwise change while the batch still holds the line.
  BuildStrip(points);
  SetInGroup(true, group);
}

// Walks the points with the previous direction at hand and places each pair across the join
// between the incoming and outgoing directions.
void PathLine::BuildStrip(const std::vector<Vector3>& points) {
  vertices_.clear();
  uvs_.clear();
  const size_t n = points.size();
  const float half = width_ * 0.5f;
  float u = uOffset_;
  float prevX = 0.0f;
  float prevZ = 0.0f;
  bool flip = false;
  for (size_t i = 0; i < n; ++i) {
    const Vector3& c = points[i];
    Vector3 m;
    bool closed = false;
    if (i + 1 < n) {
      m = points[i + 1];
    } else if (n > 1 && c == points[0]) {
      // A closed loop: the last join looks towards the second point.
      closed = true;
      m = points[1];
    } else {
      // An open end has no next point, so it carries on in the previous ground direction and is
      // cut square.
      m = c + Vector3(prevX, 0.0f, prevZ);
    }
    uvs_.emplace_back(u, 0.0f);
    uvs_.emplace_back(u, uvHeight_);
    Vector3 d = m - c;
    const float len = d.magnitude();
    d = d.normalized();

    // The first pair stands square to the line: travelling along +z with width 2, side A is at x
    // -1 and side B at x +1.
    float a = -90.0f;
    float o = half;
    const bool flipped = flip;
    if (i > 0) {
      // h is half the turn, so the limit of 50 degrees below means a turn of 100.
      const float h = MathUtils::ConstrainPI(MathUtils::AngleFromTo(prevX, prevZ, d.x, d.z)) * 0.5f;
      const float g = MathUtils::RadToDeg(h);
      if (std::fabs(g) < 50.0f) {
        a = g - 90.0f;
        // The mitre is longer than the half width so that the ribbon keeps its width: a 90 degree
        // turn gives 1.41 times half.
        o = half / std::cos(h);
      } else {
        // Sharp turn: the pair lies along the bisector and the sides cross over.
        a = g;
        // The cosine would shoot out here: at a 150 degree turn it gives 3.86 times half, the sine
        // 1.04.
        o = half / std::sin(h);
        flip = !flip;
      }
    }
    // Uses the state from before this join, so a sharp turn swaps the sides only from the next
    // pair on.
    if (flipped) a += 180.0f;

    // Positive angles turn +z towards +x.
    const float rad = MathUtils::DegToRad(a);
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    const Vector3 v(d.x * cs + d.z * sn, d.y, -d.x * sn + d.z * cs);
    prevX = d.x;
    prevZ = d.z;
    vertices_.push_back(ProjectPoint(c + v * o));
    vertices_.push_back(ProjectPoint(c - v * o));

    if (closed) {
      // The first pair was built without an incoming direction, so it takes over the closing join.
      // After an odd number of sharp turns the sides are exchanged to match the start.
      const Vector3 sideA = vertices_[vertices_.size() - 2];
      const Vector3 sideB = vertices_[vertices_.size() - 1];
      vertices_[0] = flip ? sideB : sideA;
      vertices_[1] = flip ? sideA : sideB;
    }
    // Length 8 at width 2 and ratio 0.5 adds 2 to u; a zero width leaves u where it is.
    if (width_ != 0.0f) u += len / width_ * uvRatio_;
  }
}
