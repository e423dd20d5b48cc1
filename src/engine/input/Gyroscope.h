#pragma once
// The device's gyroscope: off until switched on; while off its readings are identity and zero.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Gyroscope {
 public:
  // One set of readings, as the device reports them.
  struct Readings {
    Quaternion attitude = Quaternion::identity;
    Vector3 rotationRate;
    Vector3 gravity;
    Vector3 userAcceleration;
  };

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // The device's orientation in space.
  Quaternion attitude() const { return enabled_ ? readings_.attitude : Quaternion::identity; }
  // Radians per second about each device axis.
  Vector3 rotationRate() const { return enabled_ ? readings_.rotationRate : Vector3::zero; }
  // Gravity in the device's frame, in units of g.
  Vector3 gravity() const { return enabled_ ? readings_.gravity : Vector3::zero; }
  // Acceleration the user gives the device, gravity taken out, in units of g.
  Vector3 userAcceleration() const { return enabled_ ? readings_.userAcceleration : Vector3::zero; }

 private:
  friend class Input;
  bool enabled_ = false;
  Readings readings_;
};

}  // namespace engine
