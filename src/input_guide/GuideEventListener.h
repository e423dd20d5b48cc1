#pragma once
// The click listener a guide step puts on the object the player has to click. On "OnClick" it passes a
// synthetic click at the target to the gesture recogniser, removes itself and moves the guide on; on
// "OnGuideTargetConfirm" with the engine's AutoGuide set it clicks by itself 0.5 s later.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"

namespace engine {
class GameObject;
}

namespace Guide {

class DragGuideItem;

class GuideEventListener : public engine::Behaviour {
 public:
  GuideEventListener() = default;
  ~GuideEventListener() override = default;

  // 1 for drag steps, otherwise 0; recorded only.
  int Type = 0;
  // The drag step; recorded only.
  std::shared_ptr<DragGuideItem> Guide;

  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;
  void OnClick();
  void OnGuideTargetConfirm();

  // The screen point of the target's collider centre (else its position) by the camera that draws its layer;
  // zero without a target or such a camera.
  static engine::Vector3 CaculateTargetPos(engine::GameObject* target);

 private:
  engine::Routine notifyLater();
};

}  // namespace Guide
