#pragma once
// A bar showing a value from 0 to 1 by sizing its foreground widget to that part of its full size.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIEventDelegate.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class UIProgressBar : public Behaviour {
 public:
  // Which size of the foreground follows the value; its pivot decides the side it grows from.
  enum class FillDirection : uint8_t { Horizontal, Vertical };

  UIProgressBar() = default;
  ~UIProgressBar() override;

  float value() const { return value_; }
  // Clamped to 0..1; a change resizes the foreground and runs onChange.
  void SetValue(float value);

  UIWidget* foregroundWidget() const { return foreground_.get(); }
  // The foreground's size now is its full size, shown at value 1.
  void SetForegroundWidget(UIWidget* widget);
  FillDirection fillDirection() const { return direction_; }
  void SetFillDirection(FillDirection direction);

  std::vector<UIEventDelegate> onChange;
  // The bar whose onChange list is running, or null.
  static UIProgressBar* current() { return current_; }

  // Fields: "value", "foregroundWidget" (reference), "fillDirection" (0 horizontal, 1 vertical),
  // "onChange" (delegate list).
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  void UpdateForeground();

  float value_ = 1.0f;
  Ref<UIWidget> foreground_;
  int fullWidth_ = 0;
  int fullHeight_ = 0;
  FillDirection direction_ = FillDirection::Horizontal;
  static inline UIProgressBar* current_ = nullptr;
};

}  // namespace engine
