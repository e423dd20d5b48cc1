#pragma once
// The world map's fog pass: all of its look lies in the effect material, which the scripts set up.
#include <memory>

#include "engine/render/Material.h"
#include "visuals/ScreenDepthEffect.h"

class TerrainScreen_Fog : public ScreenDepthEffect {
 public:
  std::shared_ptr<engine::Material> GetMaterial() const { return mat; }
  // The pass runs only while enabled.
  void Enabled(bool on) { SetEnabled(on); }
};
