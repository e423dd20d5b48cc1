#pragma once
// A click step: waits for the object at `TargetPath` under an enabled camera (time-limited), blocks every
// other touch target, shows the pointer and waits for the player's click on the target.
#include "input_guide/GuideItem.h"

namespace Guide {

class ClickGuideItem : public GuideItem {
 public:
  engine::Routine FindTarget(Vantor::Callback<> found) override;
  engine::Routine DoGuide() override;
  // Copies "type", "path" and "tipStr".
  void Parse(const GuideJsonItem& record) override;
  // Also destroys the click listeners on the target at once.
  void StopGuide() override;
};

}  // namespace Guide
