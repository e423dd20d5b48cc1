#pragma once
// A polyline drawn as a strip: its points (in world or local space), widths and colours.
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points are at the origin; the buffer is kept when the count shrinks.
  void SetPositionCount(int count);
  // Out-of-range indices are refused with a log line (the getter answers zero).
  void SetPosition(int index, const Vector3& position);
  Vector3 GetPosition(int index) const;
  // Replaces every point (the count becomes the list's size).
  void SetPositions(std::span<const Vector3> positions);
  const std::vector<Vector3>& GetPositions() const { return positions_; }

  float startWidth() const { return startWidth_; }
  void SetStartWidth(float width) { startWidth_ = width; }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float width) { endWidth_ = width; }
  float widthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float multiplier) { widthMultiplier_ = multiplier; }
  Color startColor() const { return startColor_; }
  void SetStartColor(const Color& color) { startColor_ = color; }
  Color endColor() const { return endColor_; }
  void SetEndColor(const Color& color) { endColor_ = color; }
  // Extra vertices rounding each corner of the strip.
  int numCornerVertices() const { return numCornerVertices_; }
  void SetNumCornerVertices(int count) { numCornerVertices_ = count < 0 ? 0 : count; }
  bool useWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }

  // The points as drawn: in world space whichever way they are kept.
  Vector3 WorldPosition(int index) const;
  Bounds bounds() const override;

  // Fields of Renderer and "positions" (list of [x, y, z]), "startWidth", "endWidth", "widthMultiplier",
  // "startColor", "endColor", "useWorldSpace", "numCornerVertices".
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  std::vector<Vector3> positions_;
  float startWidth_ = 1.0f;
  float endWidth_ = 1.0f;
  float widthMultiplier_ = 1.0f;
  Color startColor_ = Color::white;
  Color endColor_ = Color::white;
  bool useWorldSpace_ = true;
  int numCornerVertices_ = 0;
};

}  // namespace engine
