#pragma once
// Base of the drawn UI elements: a rectangle (width, height, pivot) at a depth, tinted, inside a panel.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class UIPanel;

enum class UIPivot : uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// One side's anchor, kept as plain values: the side follows `target`'s rectangle at `relative`
// (0 = its left or bottom edge, 1 = its right or top edge) plus `absolute` pixels. No layout runs here.
struct UIAnchor {
  Ref<Transform> target;
  float relative = 0.0f;
  int absolute = 0;
};

class UIWidget : public Behaviour {
 public:
  UIWidget() = default;
  ~UIWidget() override;

  int width() const { return width_; }
  int height() const { return height_; }
  // Sizes below 0 become 0.
  void SetWidth(int width) { SetDimensions(width, height_); }
  void SetHeight(int height) { SetDimensions(width_, height); }
  void SetDimensions(int width, int height);

  // Higher depths draw above lower ones and take hits first within a panel.
  int depth() const { return depth_; }
  void SetDepth(int depth) { depth_ = depth; }

  UIPivot pivot() const { return pivot_; }
  void SetPivot(UIPivot pivot) { pivot_ = pivot; }
  // Where the pivot lies in the rectangle: (0, 0) bottom-left to (1, 1) top-right.
  Vector2 pivotOffset() const;

  const Color& color() const { return color_; }
  void SetColor(const Color& color);
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha);
  // The widget's alpha times its panel's final alpha (0 without a panel).
  float finalAlpha() const;

  // Drawn: enabled on an active object, in an enabled panel whose clipping shows it, not transparent.
  bool isVisible() const;

  // Stands in for a box collider fitted to the rectangle: only widgets with one take hits.
  bool hasCollider() const { return collider_; }
  void SetCollider(bool collider) { collider_ = collider; }

  UIAnchor leftAnchor;
  UIAnchor rightAnchor;
  UIAnchor bottomAnchor;
  UIAnchor topAnchor;
  bool isAnchored() const;

  // The nearest enabled panel on this object or above it, found when the widget was enabled.
  UIPanel* panel() const { return panel_; }
  // Finds the panel again (after the widget moved to another parent).
  void ParentHasChanged();

  // Corners in the object's space and in the world: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> localCorners() const;
  std::array<Vector3, 4> worldCorners() const;
  // Whether the point of the object's plane lies in the rectangle (edges included).
  bool ContainsLocal(Vector2 local) const;

  // Enabled widgets, in the order they were enabled.
  static const std::vector<UIWidget*>& All();

  static bool ParsePivot(std::string_view name, UIPivot& out);

  void OnEnable() override;
  void OnDisable() override;
  // Fields: "width", "height", "depth", "pivot" (name), "color", "alpha", "collider", and the anchors
  // "leftAnchor" … "topAnchor" as {"target": reference, "relative": number, "absolute": number}.
  void ReadSavedFields(const SavedFields& fields) override;

 protected:
  // After width or height changed.
  virtual void OnDimensionsChanged() {}

 private:
  friend class UIPanel;
  UIPanel* FindPanel(const UIPanel* exclude) const;
  void Reattach(const UIPanel* exclude);

  int width_ = 100;
  int height_ = 100;
  int depth_ = 0;
  UIPivot pivot_ = UIPivot::Center;
  Color color_ = Color::white;
  bool collider_ = false;
  bool registered_ = false;
  UIPanel* panel_ = nullptr;
};

}  // namespace engine
