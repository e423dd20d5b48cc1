/*
 * Stores the master volume clamped to 0..1, with NaN turned into silence.
 */
#include "engine/audio/AudioListener.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

void AudioListener::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.0f : Mathf::Clamp01(volume); }

}  // namespace engine
