#pragma once
// Shows a tower's range as a circle on the ground that grows from the tower at `speed` units a second up to
// the range, drawn by the depth-ray effect base.
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "visuals/ScreenDepthEffect.h"

class TDScreenEffect_TowerRange : public ScreenDepthEffect {
 public:
  float speed = 8;
  float currentRange = 0;
  float targetRange = 0;

  // Enables the effect and restarts the growth from 0.
  void Show(float range, const engine::Vector3& center);
  // Stops drawing and growing; the ranges stay.
  void Hide();
  void SetColor(const engine::Color& color);

  void Update() override;
  // The base's fields plus "speed".
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
