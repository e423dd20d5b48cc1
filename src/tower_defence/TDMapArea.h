#pragma once
// A monster start area or the exit: a rectangle of half extents `_x`, `_z` round the object's position.
#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"

class TDMapArea : public engine::Behaviour {
 public:
  float _x = 1;
  float _z = 1;

  float X() const { return _x; }
  float Z() const { return _z; }
  // A uniformly drawn point of the rectangle, at height 0.
  engine::Vector3 RandomPos() const;

  // "_x", "_z".
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
