/*
 * Loads the emitter's saved settings, passing each current value as the fallback.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/assets/SavedFields.h"

namespace engine {

void ParticleSystem::ReadSavedFields(const SavedFields& fields) {
  const int mode = fields.GetInt("scalingMode", static_cast<int>(scalingMode_));
  // Checked before the cast: a saved 3 leaves the current mode in place.
  if (mode >= 0 && mode <= 2) scalingMode_ = static_cast<ParticleSystemScalingMode>(mode);
  playOnAwake_ = fields.GetBool("playOnAwake", playOnAwake_);
  loop_ = fields.GetBool("loop", loop_);
  duration_ = fields.GetFloat("duration", duration_);
}

}  // namespace engine
