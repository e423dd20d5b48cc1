#pragma once
// A group of widgets drawn together: its depth orders it among panels, its alpha fades them all, its
// clipping rectangle hides what lies outside. Late in each frame it records the widgets it would draw.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class UIWidget;

enum class UIClipping : uint8_t { None, SoftClip, ConstrainButDontClip };

// One widget as the panel would draw it.
struct UIDrawnWidget {
  Ref<UIWidget> widget;
  int depth = 0;
  Color color;  // the widget's colour with its final alpha
  std::array<Vector3, 4> corners{};  // world space, as UIWidget::worldCorners
};

class UIPanel : public Behaviour {
 public:
  UIPanel() = default;
  ~UIPanel() override;

  int depth() const { return depth_; }
  void SetDepth(int depth) { depth_ = depth; }
  float alpha() const { return alpha_; }
  // Clamped to 0..1.
  void SetAlpha(float alpha);
  // This panel's alpha times that of the panels above it.
  float finalAlpha() const;

  UIClipping clipping() const { return clipping_; }
  void SetClipping(UIClipping clipping) { clipping_ = clipping; }
  // Centre x, y and size x, y of the clipping rectangle in the panel's space.
  const Vector4& baseClipRegion() const { return baseClipRegion_; }
  void SetBaseClipRegion(const Vector4& region) { baseClipRegion_ = region; }
  const Vector2& clipOffset() const { return clipOffset_; }
  void SetClipOffset(const Vector2& offset) { clipOffset_ = offset; }
  const Vector2& clipSoftness() const { return clipSoftness_; }
  void SetClipSoftness(const Vector2& softness) { clipSoftness_ = softness; }
  bool clips() const { return clipping_ == UIClipping::SoftClip; }
  // The clipping rectangle in the panel's space, offset applied.
  Rect finalClipRegion() const;

  // True unless the panel clips and the widget lies wholly outside the clipping rectangle.
  bool IsVisible(const UIWidget& widget) const;
  // True unless the panel clips and the world point lies outside the clipping rectangle.
  bool IsInsideClip(const Vector3& world) const;

  // The enabled widgets of this panel, in the order they joined.
  const std::vector<UIWidget*>& widgets() const { return widgets_; }
  // The last record: visible widgets by increasing depth (equal depths in joining order).
  const std::vector<UIDrawnWidget>& drawn() const { return drawn_; }
  // Records now (also done late in every frame).
  void Record();

  // Enabled panels, in the order they were enabled.
  static const std::vector<UIPanel*>& All();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  // Fields: "depth", "alpha", "clipping" (0 none, 1 soft clip, 2 constrain), "baseClipRegion",
  // "clipOffset", "clipSoftness".
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  friend class UIWidget;
  void Add(UIWidget* widget);
  void Remove(UIWidget* widget);
  void ReleaseWidgets();

  int depth_ = 0;
  float alpha_ = 1.0f;
  UIClipping clipping_ = UIClipping::None;
  Vector4 baseClipRegion_;
  Vector2 clipOffset_;
  Vector2 clipSoftness_;
  bool registered_ = false;
  std::vector<UIWidget*> widgets_;
  std::vector<UIDrawnWidget> drawn_;
};

}  // namespace engine
