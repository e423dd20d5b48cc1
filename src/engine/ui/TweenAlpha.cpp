/*
 * Fades between two alpha values: each update blends them by the tween's factor and writes the
 * result to the object's widget, or to its panel when it has no widget.
 */
#include "engine/ui/TweenAlpha.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

namespace engine {

float TweenAlpha::value() const {
  if (const UIWidget* w = GetComponent<UIWidget>()) return w->alpha();
  if (const UIPanel* p = GetComponent<UIPanel>()) return p->alpha();
  // With neither present the object reads as opaque, and SetValue does nothing.
  return 1.0f;
}

void TweenAlpha::SetValue(float alpha) {
  if (UIWidget* w = GetComponent<UIWidget>()) {
    w->SetAlpha(alpha);
  } else if (UIPanel* p = GetComponent<UIPanel>()) {
    p->SetAlpha(alpha);
  }
}

// A factor outside 0 to 1 overshoots: from 0 to 1 at 1.1 passes 1.1 on.
void TweenAlpha::OnUpdate(float factor, bool /*isFinished*/) { SetValue(Mathf::LerpUnclamped(from, to, factor)); }

void TweenAlpha::ReadSavedFields(const SavedFields& fields) {
  UITweener::ReadSavedFields(fields);
  from = fields.GetFloat("from", from);
  to = fields.GetFloat("to", to);
}

}  // namespace engine
