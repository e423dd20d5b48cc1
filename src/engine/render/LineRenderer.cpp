/*
 * Keeps a polyline's points and works out where they lie in world space and how large a box they
 * fill. The setters write positions_ directly; WorldPosition reads a point back through the
 * range-checked GetPosition and applies the transform unless the points are already in world
 * space. The box in bounds is built from WorldPosition, so it follows the transform for local
 * points.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) {
    Log::Error("LineRenderer.positionCount cannot be " + std::to_string(count));
    return;
  }
  positions_.resize(static_cast<size_t>(count), Vector3::zero);
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) + " out of " +
               std::to_string(positionCount()) + " points");
    return;
  }
  positions_[index] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3::zero;
  return positions_[index];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
  positions_.assign(positions.begin(), positions.end());
}

Vector3 LineRenderer::WorldPosition(int index) const {
  const Vector3 p = GetPosition(index);
  if (useWorldSpace_ || transform() == nullptr) return p;
  return transform()->TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
  // With no points, WorldPosition(0) would stand for a point that does not exist, so the base
  // class answers.
  if (positions_.empty()) return Renderer::bounds();
  Vector3 lo = WorldPosition(0), hi = lo;
  for (int i = 1; i < positionCount(); ++i) {
    const Vector3 p = WorldPosition(i);
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  Bounds b;
  b.SetMinMax(lo, hi);
  // Magnitudes keep a negative width from shrinking the box: widths 1 and -3 with multiplier 2
  // expand it by 6.
  b.Expand(std::max(std::fabs(startWidth_), std::fabs(endWidth_)) * std::fabs(widthMultiplier_));
  return b;
}

void LineRenderer::ReadSavedFields(const SavedFields& fields) {
  Renderer::ReadSavedFields(fields);
  if (fields.Has("positions")) positions_ = fields.GetVector3s("positions");
  startWidth_ = fields.GetFloat("startWidth", startWidth_);
  endWidth_ = fields.GetFloat("endWidth", endWidth_);
  widthMultiplier_ = fields.GetFloat("widthMultiplier", widthMultiplier_);
  startColor_ = fields.GetColor("startColor", startColor_);
  endColor_ = fields.GetColor("endColor", endColor_);
  useWorldSpace_ = fields.GetBool("useWorldSpace", useWorldSpace_);
  // The setter turns a negative saved count into 0; the other fields are stored as read.
  SetNumCornerVertices(fields.GetInt("numCornerVertices", numCornerVertices_));
}

}  // namespace engine
