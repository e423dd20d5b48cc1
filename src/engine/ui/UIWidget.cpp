/*
 * Keeps a widget's rectangle, pivot and tint, and its membership in two places: the shared list of
 * enabled widgets and the panel found on its object or above it. OnEnable enters the list first
 * and then looks for a panel, because Reattach ignores a widget that is not in the list. OnDisable
 * and the destructor leave both again, since both hold bare pointers. Size changes go through
 * SetDimensions, which is where subclasses hear of them.
 */
#include "engine/ui/UIWidget.h"

#include <algorithm>
#include <string>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/UIPanel.h"

namespace engine {
namespace {

// Built on first use, so it exists however early the first widget is enabled.
std::vector<UIWidget*>& Enabled() {
  static std::vector<UIWidget*> widgets;
  return widgets;
}

// Same order as UIPivot: ParsePivot casts the index found here straight to the enum, so "Left" at
// index 3 must stay UIPivot::Left.
constexpr std::string_view kPivotNames[] = {"TopLeft", "Top",        "TopRight", "Left",       "Center",
                                            "Right",   "BottomLeft", "Bottom",   "BottomRight"};

// A missing anchor field leaves the anchor as it was. A present one always assigns the target,
// while relative and absolute fall back to their present values.
void ReadAnchor(const SavedFields& fields, std::string_view name, UIAnchor& anchor) {
  if (!fields.Has(name)) return;
  const SavedFields nested = fields.GetNested(name);
  anchor.target = SavedFields::ComponentOf<Transform>(nested.GetReference("target").object);
  anchor.relative = nested.GetFloat("relative", anchor.relative);
  anchor.absolute = nested.GetInt("absolute", anchor.absolute);
}

}  // namespace

UIWidget::~UIWidget() {
  // An engine reset may free the widget without its disable event.
  if (panel_ != nullptr) panel_->Remove(this);
  if (registered_) std::erase(Enabled(), this);
}

// Clamps before comparing, so SetDimensions(-5, 20) on a 0 by 20 widget counts as no change. The
// hook runs once, after both sizes are stored.
void UIWidget::SetDimensions(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  OnDimensionsChanged();
}

// Relies on UIPivot listing three columns per row from the top. Right is 5: column 2, row 1,
// giving (1, 0.5); BottomLeft is 6: column 0, row 2, giving (0, 0).
Vector2 UIWidget::pivotOffset() const {
  const int index = static_cast<int>(pivot_);
  const int column = index % 3;  // 0 left, 1 centre, 2 right
  const int row = index / 3;     // 0 top, 1 middle, 2 bottom
  return {column * 0.5f, 1.0f - row * 0.5f};
}

void UIWidget::SetColor(const Color& color) { color_ = color; }

void UIWidget::SetAlpha(float alpha) { color_.a = Mathf::Clamp01(alpha); }

float UIWidget::finalAlpha() const { return panel_ != nullptr ? color_.a * panel_->finalAlpha() : 0.0f; }

// The null test has to come before the calls on the panel. An alpha of 0.001 or less counts as
// transparent.
bool UIWidget::isVisible() const {
  return isActiveAndEnabled() && panel_ != nullptr && panel_->isActiveAndEnabled() && finalAlpha() > 0.001f &&
         panel_->IsVisible(*this);
}

bool UIWidget::isAnchored() const {
  return leftAnchor.target || rightAnchor.target || bottomAnchor.target || topAnchor.target;
}

void UIWidget::ParentHasChanged() { Reattach(nullptr); }

// The pivot is the origin of the object's space, so the rectangle shifts by the pivot's share of
// the size: 100 by 40 with a Center pivot spans (-50, -20) to (50, 20).
std::array<Vector3, 4> UIWidget::localCorners() const {
  const Vector2 offset = pivotOffset();
  const float x0 = -offset.x * static_cast<float>(width_);
  const float y0 = -offset.y * static_cast<float>(height_);
  const float x1 = x0 + static_cast<float>(width_);
  const float y1 = y0 + static_cast<float>(height_);
  return {Vector3(x0, y0, 0.0f), Vector3(x0, y1, 0.0f), Vector3(x1, y1, 0.0f), Vector3(x1, y0, 0.0f)};
}

std::array<Vector3, 4> UIWidget::worldCorners() const {
  std::array<Vector3, 4> corners = localCorners();
  if (const Transform* t = transform()) {
    for (Vector3& c : corners) c = t->TransformPoint(c);
  }
  return corners;
}

// Corners 0 and 2 are the bottom-left and top-right ones, so this depends on the order
// localCorners returns.
bool UIWidget::ContainsLocal(Vector2 local) const {
  const auto corners = localCorners();
  return local.x >= corners[0].x && local.x <= corners[2].x && local.y >= corners[0].y && local.y <= corners[2].y;
}

// The live list, not a copy: enabling or disabling a widget while looping over it invalidates the
// loop's iterators.
const std::vector<UIWidget*>& UIWidget::All() { return Enabled(); }

// Exact, case-sensitive match; `out` is untouched when the name is unknown.
bool UIWidget::ParsePivot(std::string_view name, UIPivot& out) {
  for (size_t i = 0; i < std::size(kPivotNames); ++i) {
    if (kPivotNames[i] == name) {
      out = static_cast<UIPivot>(i);
      return true;
    }
  }
  return false;
}

void UIWidget::OnEnable() {
  if (!registered_) {
    Enabled().push_back(this);
    registered_ = true;
  }
  Reattach(nullptr);
}

void UIWidget::OnDisable() {
  if (panel_ != nullptr) panel_->Remove(this);
  panel_ = nullptr;
  if (registered_) {
    std::erase(Enabled(), this);
    registered_ = false;
  }
}

// The search begins at the widget's own object, so a panel there wins over one on a parent.
// `exclude` is passed over even if it still reports itself enabled.
UIPanel* UIWidget::FindPanel(const UIPanel* exclude) const {
  for (const Transform* t = transform(); t != nullptr; t = t->parent()) {
    for (UIPanel* p : t->gameObject()->GetComponents<UIPanel>()) {
      if (p != exclude && p->isActiveAndEnabled()) return p;
    }
  }
  return nullptr;
}

// Leaves the old panel before joining the new one, so the widget is never entered in two. Finding
// the same panel again changes nothing, which avoids a second Add.
void UIWidget::Reattach(const UIPanel* exclude) {
  if (!registered_) return;
  UIPanel* found = FindPanel(exclude);
  if (found == panel_) return;
  if (panel_ != nullptr) panel_->Remove(this);
  panel_ = found;
  if (panel_ != nullptr) panel_->Add(this);
}

void UIWidget::ReadSavedFields(const SavedFields& fields) {
  // May call OnDimensionsChanged at once, while the depth, pivot, color and anchors still hold
  // their earlier values.
  SetDimensions(fields.GetInt("width", width_), fields.GetInt("height", height_));
  depth_ = fields.GetInt("depth", depth_);
  if (fields.Has("pivot")) {
    const std::string name = fields.GetString("pivot");
    if (!ParsePivot(name, pivot_)) Log::Warning(fields.where() + ": unknown pivot '" + name + "'");
  }
  if (fields.Has("color")) color_ = fields.GetColor("color", color_);
  // Read after "color", so a separate alpha overrides the one inside the color.
  if (fields.Has("alpha")) SetAlpha(fields.GetFloat("alpha", color_.a));
  collider_ = fields.GetBool("collider", collider_);
  ReadAnchor(fields, "leftAnchor", leftAnchor);
  ReadAnchor(fields, "rightAnchor", rightAnchor);
  ReadAnchor(fields, "bottomAnchor", bottomAnchor);
  ReadAnchor(fields, "topAnchor", topAnchor);
}

}  // namespace engine
