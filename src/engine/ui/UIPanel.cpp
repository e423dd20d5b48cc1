/*
 * Gathers the widgets that belong to a panel and turns them each frame into a list of entries
 * sorted by depth. The panel holds widgets as raw pointers and they point back through panel_, so
 * both sides must be kept in step. Enabling a panel notifies the widgets below it, disabling
 * releases its own for reattachment, and LateUpdate records the visible ones. Enabled panels also
 * stand in one shared list, in the order they were enabled.
 */
#include "engine/ui/UIPanel.h"

#include <algorithm>
#include <utility>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIWidget.h"

namespace engine {
namespace {

std::vector<UIPanel*>& Enabled() {
  static std::vector<UIPanel*> panels;
  return panels;
}

}  // namespace

UIPanel::~UIPanel() {
  // No search for other panels here: during an engine reset the hierarchy is going away.
  for (UIWidget* w : widgets_) w->panel_ = nullptr;
  // The shared list holds raw pointers, so a panel destroyed while still registered has to take
  // itself out.
  if (registered_) std::erase(Enabled(), this);
}

void UIPanel::SetAlpha(float alpha) { alpha_ = Mathf::Clamp01(alpha); }

float UIPanel::finalAlpha() const {
  float result = alpha_;
  const Transform* t = transform();
  // Starts at the parent because alpha_ already counts this panel. An ancestor object contributes
  // its first enabled panel only: 0.5 here under a panel of 0.5 gives 0.25.
  for (t = t != nullptr ? t->parent() : nullptr; t != nullptr; t = t->parent()) {
    for (const UIPanel* p : t->gameObject()->GetComponents<UIPanel>()) {
      if (p->isActiveAndEnabled()) {
        result *= p->alpha_;
        break;
      }
    }
  }
  return result;
}

Rect UIPanel::finalClipRegion() const {
  // The base region is a centre (x, y) and a size (z, w), and the offset shifts the centre: (0, 0,
  // 200, 100) with offset (10, 0) starts at (-90, -50).
  const float cx = baseClipRegion_.x + clipOffset_.x;
  const float cy = baseClipRegion_.y + clipOffset_.y;
  return {cx - baseClipRegion_.z * 0.5f, cy - baseClipRegion_.w * 0.5f, baseClipRegion_.z, baseClipRegion_.w};
}

bool UIPanel::IsVisible(const UIWidget& widget) const {
  if (!clips()) return true;
  const Transform* own = transform();
  if (own == nullptr) return true;
  const Rect clip = finalClipRegion();
  float xMin = Mathf::Infinity, yMin = Mathf::Infinity, xMax = Mathf::NegativeInfinity, yMax = Mathf::NegativeInfinity;
  // Tests the upright box around the corners in panel space, so a rotated widget may count as
  // visible when only an empty corner of its box overlaps. Touching edges count as well.
  for (const Vector3& corner : widget.worldCorners()) {
    const Vector3 local = own->InverseTransformPoint(corner);
    xMin = std::min(xMin, local.x);
    yMin = std::min(yMin, local.y);
    xMax = std::max(xMax, local.x);
    yMax = std::max(yMax, local.y);
  }
  return xMax >= clip.xMin() && xMin <= clip.xMax() && yMax >= clip.yMin() && yMin <= clip.yMax();
}

bool UIPanel::IsInsideClip(const Vector3& world) const {
  if (!clips()) return true;
  const Transform* own = transform();
  if (own == nullptr) return true;
  const Vector3 local = own->InverseTransformPoint(world);
  const Rect clip = finalClipRegion();
  return local.x >= clip.xMin() && local.x <= clip.xMax() && local.y >= clip.yMin() && local.y <= clip.yMax();
}

void UIPanel::Record() {
  drawn_.clear();
  if (!isActiveAndEnabled()) return;
  for (UIWidget* w : widgets_) {
    if (!w->isVisible()) continue;
    Color color = w->color();
    // The entry takes the final alpha in place of the widget's own.
    color.a = w->finalAlpha();
    drawn_.push_back({Ref<UIWidget>(w), w->depth(), color, w->worldCorners()});
  }
  // Insertion sort: stable without a scratch buffer, and fast on the nearly sorted lists of every frame.
  for (size_t i = 1; i < drawn_.size(); ++i) {
    // The strict comparison keeps equal depths in widgets_ order; >= would swap them.
    for (size_t j = i; j > 0 && drawn_[j - 1].depth > drawn_[j].depth; --j) std::swap(drawn_[j - 1], drawn_[j]);
  }
}

const std::vector<UIPanel*>& UIPanel::All() { return Enabled(); }

void UIPanel::OnEnable() {
  if (!registered_) {
    Enabled().push_back(this);
    registered_ = true;
  }
  // Widgets enabled before this panel belong to it now when it is their nearest one.
  if (GameObject* go = gameObject()) {
    for (UIWidget* w : go->GetComponentsInChildren<UIWidget>()) w->ParentHasChanged();
  }
}

void UIPanel::OnDisable() {
  ReleaseWidgets();
  drawn_.clear();
  if (registered_) {
    std::erase(Enabled(), this);
    registered_ = false;
  }
}

void UIPanel::LateUpdate() { Record(); }

void UIPanel::Add(UIWidget* widget) {
  if (std::find(widgets_.begin(), widgets_.end(), widget) == widgets_.end()) widgets_.push_back(widget);
}

void UIPanel::Remove(UIWidget* widget) { std::erase(widgets_, widget); }

void UIPanel::ReleaseWidgets() {
  // The list is moved out first, so changes to widgets_ during Reattach cannot disturb the loop.
  const std::vector<UIWidget*> widgets = std::move(widgets_);
  widgets_.clear();
  for (UIWidget* w : widgets) {
    w->panel_ = nullptr;
    w->Reattach(this);
  }
}

void UIPanel::ReadSavedFields(const SavedFields& fields) {
  depth_ = fields.GetInt("depth", depth_);
  // Goes through the setter so that a saved alpha is clamped to 0..1.
  SetAlpha(fields.GetFloat("alpha", alpha_));
  const int clipping = fields.GetInt("clipping", static_cast<int>(clipping_));
  if (clipping >= 0 && clipping <= 2) clipping_ = static_cast<UIClipping>(clipping);
  if (fields.Has("baseClipRegion")) baseClipRegion_ = fields.GetVector4("baseClipRegion");
  clipOffset_ = fields.GetVector2("clipOffset", clipOffset_);
  clipSoftness_ = fields.GetVector2("clipSoftness", clipSoftness_);
}

}  // namespace engine
