#pragma once
// The close button of script-driven windows: a ClickButton under its own name.
#include "startup/ClickButton.h"

class CloseButton : public ClickButton {
 public:
  CloseButton() = default;
  ~CloseButton() override = default;
};
