#pragma once
// Stand-in for the animated character model's animator: the component that plays a skinned model's
// states. No skeleton is simulated here; it only marks which object is the animated model and keeps the
// playback speed and the state last asked for.
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"

namespace engine {

class Animator : public Behaviour {
 public:
  float speed = 1.0f;

  void Play(std::string_view state) { state_ = state; }
  const std::string& currentState() const { return state_; }

  // "speed".
  void ReadSavedFields(const SavedFields& fields) override;
  // Registers the component type "Animator"; safe to call repeatedly.
  static void Register();

 private:
  std::string state_;
};

}  // namespace engine
