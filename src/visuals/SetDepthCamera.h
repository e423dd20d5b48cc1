#pragma once
// Switches the main camera to depth-texture mode when it starts.
#include "engine/core/Behaviour.h"

class SetDepthCamera : public engine::Behaviour {
 public:
  void Start() override;
};
