#pragma once
// The scenario step's UI: nothing is shown.
#include "input_guide/GuideUI.h"

namespace Guide {

class ScenarioGuideUIImp : public GuideUI {
 public:
  engine::GameObject* GenerateGuideUI(const std::shared_ptr<GuideItem>& /*step*/) override { return nullptr; }
};

}  // namespace Guide
