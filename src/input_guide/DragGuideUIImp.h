#pragma once
// The drag step's UI: a frame of the pointer template placed over the object to drag from, with the tip.
#include "input_guide/GuideUI.h"

namespace Guide {

class DragGuideUIImp : public GuideUI {
 public:
  engine::GameObject* GenerateGuideUI(const std::shared_ptr<GuideItem>& step) override;
};

}  // namespace Guide
