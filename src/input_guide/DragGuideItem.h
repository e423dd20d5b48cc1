#pragma once
// A drag step: waits for the objects at `From` and `To` (no time limit), keeps only those two touchable,
// frames the first and advances when the second is clicked.
#include <string>

#include "input_guide/GuideItem.h"

namespace Guide {

class DragGuideItem : public GuideItem {
 public:
  std::string From;
  std::string To;
  engine::Ref<engine::GameObject> FromObj;
  engine::Ref<engine::GameObject> ToObj;

  engine::Routine FindTarget(Vantor::Callback<> found) override;
  engine::Routine DoGuide() override;
  // Copies "type", "from", "to" and "tipStr".
  void Parse(const GuideJsonItem& record) override;
  // Also destroys the click listener this step put on `ToObj`.
  void StopGuide() override;
};

}  // namespace Guide
