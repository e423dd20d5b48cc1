#pragma once
// A progress bar the player sets by dragging; drags arrive here as SetValue, like a script's.
#include "engine/ui/UIProgressBar.h"

namespace engine {

class UISlider : public UIProgressBar {
 public:
  UISlider() = default;
  ~UISlider() override = default;
};

}  // namespace engine
