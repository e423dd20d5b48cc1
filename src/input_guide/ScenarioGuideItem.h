#pragma once
// A scenario step (not a key step): waits for the next key step's target, then blocks every touch target.
// Nothing in the client moves a guide past it.
#include "input_guide/GuideItem.h"

namespace Guide {

class ScenarioGuideItem : public GuideItem {
 public:
  int StoryGid = 0;

  bool IsKeyNode() const override { return false; }
  engine::Routine DoGuide() override;
  // Copies "type" and "storyId".
  void Parse(const GuideJsonItem& record) override;
  // Also stops the wait for the next key step's target, with its time-out.
  void StopGuide() override;
};

}  // namespace Guide
