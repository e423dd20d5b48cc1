#pragma once
// A path line of the island map whose points lie on the ground, lifted by a fixed height.
#include "engine/core/Ref.h"
#include "march/PathLine.h"

class Terrian;

class Road : public PathLine {
 public:
  Road(RectsGroup* group, float width, float uvRatio, float uvHeight, Terrian* terrain, float liftHeight);

  engine::Ref<Terrian> terrain;
  float liftHeight = 0.0f;

  // (x, ground height + liftHeight, z); the point unchanged once the terrain is gone.
  engine::Vector3 ProjectPoint(const engine::Vector3& point) override;
};
