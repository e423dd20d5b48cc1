/*
 * Loads the pointer template, sizes and places it over the drag step's start object, then adds the
 * tip.
 */
#include "input_guide/DragGuideUIImp.h"

#include "engine/core/Transform.h"
#include "engine/ui/UISprite.h"
#include "input_guide/DragGuideItem.h"
#include "input_guide/GuideUITestImp.h"

namespace Guide {

engine::GameObject* DragGuideUIImp::GenerateGuideUI(const std::shared_ptr<GuideItem>& step) {
  engine::GameObject* frame = LoadTemplate(GuideUITestImp::kPointerTemplate);
  if (frame == nullptr) return nullptr;
  // A step of another type gives null here and passes no target on, but step itself must not be
  // null because its tip is read below.
  auto* drag = dynamic_cast<DragGuideItem*>(step.get());
  engine::Vector3 position;
  int w = 0;
  int h = 0;
  GetTargetRect(drag != nullptr ? drag->FromObj.get() : nullptr, position, w, h);
  if (auto* sprite = frame->GetComponent<engine::UISprite>()) sprite->SetDimensions(w + 10, h + 10);
  frame->transform()->SetPosition(position);
  ShowTip(frame, step->TipString);
  return frame;
}

}  // namespace Guide
