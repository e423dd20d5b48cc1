#pragma once
// A scan ring on the world map: grows from a world point to `scanRange` and starts again, through the
// shader properties "_LeadColor", "_ScanRange", "_ScanX" and "_ScanZ" of the effect material.
#include "engine/math/Color.h"
#include "visuals/ScreenDepthEffect.h"

class TerrainScreen_Scanner : public ScreenDepthEffect {
 public:
  // Largest ring radius in world units.
  float scanRange = 0.0f;

  void SetColor(const engine::Color& color);
  // Enables the effect and restarts the ring from the centre in pure green.
  void Show();
  void Hide();
  // Range and centre; the growth speed follows the range (1 .. 2.8 units per second). The ring goes on.
  void SetScanData(float range, float x, float z);

  float ringRadius() const { return ringRadius_; }
  float ringSpeed() const { return ringSpeed_; }

  void Update() override;

 private:
  float ringRadius_ = 0.0f;
  float ringSpeed_ = 1.0f;
};
