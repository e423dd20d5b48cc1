#pragma once
// The shape of a light beam (a settings asset shared by beams).
#include "engine/assets/Asset.h"

class LightbeamSettings : public engine::Asset {
 public:
  VANTOR_ASSET_CLASS(LightbeamSettings, engine::Asset)

  float RadiusTop = 0.0f;
  float RadiusBottom = 1.0f;
  float Length = 1.0f;
  int Subdivisions = 4;
  int SubdivisionsHeight = 1;
};
