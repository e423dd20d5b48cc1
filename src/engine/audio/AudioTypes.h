#pragma once
// Registers the audio asset type ("audio": an AudioClip described in JSON, see AudioClip::FromJson)
// and the audio components (AudioSource, AudioListener). Safe to call repeatedly.
namespace engine {

void RegisterAudioTypes();

}  // namespace engine
