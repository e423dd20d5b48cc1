#pragma once
// Tilt parallax for a screen background: shifts the object within [min, max] of its parent's space, opposite
// to the change of the gyroscope's tilt, read once per frame.
#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"

class GravityController : public engine::Behaviour {
 public:
  GravityController() = default;
  ~GravityController() override = default;

  float maxX = 0;
  float minX = 0;
  float maxY = 0;
  float minY = 0;
  // Smallest change of the tilt reading, per axis, that moves the object.
  float range = 0.01f;
  // Change of the tilt reading that sweeps the whole span between min and max. One that is not above 0
  // (a template's) moves nothing: the step would be infinite or no number.
  float section = 0.3f;

  // max when value > max, else min when value < min, else value.
  static float ClampValue(float value, float max, float min);

  void Start() override;
  void Update() override;
  // Fields "maxX", "minX", "maxY", "minY", "range", "section".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  engine::Vector3 lastReading_;
  float stepX_ = 0;
  float stepY_ = 0;
};
