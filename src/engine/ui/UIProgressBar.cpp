/*
 * Turns a value in 0..1 into the width or height of the foreground widget, measured against the
 * full size taken when that widget was assigned. SetValue resizes first and then runs onChange, so
 * handlers see the new size. Loading writes the value directly and does not run onChange.
 */
#include "engine/ui/UIProgressBar.h"

#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/math/Mathf.h"

namespace engine {

UIProgressBar::~UIProgressBar() {
  if (current_ == this) current_ = nullptr;
}

void UIProgressBar::SetValue(float value) {
  value = Mathf::Clamp01(value);
  // Compared after clamping, so setting 1.5 on a full bar counts as no change and runs no handler.
  if (value == value_) return;
  value_ = value;
  UpdateForeground();
  // Kept and put back, so a handler that sets another bar finds current() naming its own bar again
  // afterwards.
  UIProgressBar* previous = current_;
  current_ = this;
  UIEventDelegate::Execute(onChange);
  current_ = previous;
}

void UIProgressBar::SetForegroundWidget(UIWidget* widget) {
  foreground_ = widget;
  // Read before UpdateForeground shrinks the widget; the other way round, a partial size would
  // become the full one.
  fullWidth_ = widget != nullptr ? widget->width() : 0;
  fullHeight_ = widget != nullptr ? widget->height() : 0;
  UpdateForeground();
}

void UIProgressBar::SetFillDirection(FillDirection direction) {
  direction_ = direction;
  UpdateForeground();
}

void UIProgressBar::UpdateForeground() {
  UIWidget* widget = foreground_.get();
  if (widget == nullptr) return;
  if (direction_ == FillDirection::Horizontal) {
    // With a full width of 200 and value 0.25 the width becomes 50. The other side is set to its
    // full size, which undoes a shrink left from the other direction.
    widget->SetDimensions(static_cast<int>(std::lround(fullWidth_ * value_)), fullHeight_);
  } else {
    widget->SetDimensions(fullWidth_, static_cast<int>(std::lround(fullHeight_ * value_)));
  }
}

void UIProgressBar::ReadSavedFields(const SavedFields& fields) {
  const int direction = fields.GetInt("fillDirection", static_cast<int>(direction_));
  if (direction == 0 || direction == 1) direction_ = static_cast<FillDirection>(direction);
  if (fields.Has("foregroundWidget")) SetForegroundWidget(fields.GetComponent<UIWidget>("foregroundWidget"));
  value_ = Mathf::Clamp01(fields.GetFloat("value", value_));
  UpdateForeground();
  if (fields.Has("onChange")) onChange = UIEventDelegate::ReadList(fields, "onChange");
}

}  // namespace engine
