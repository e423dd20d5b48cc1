#pragma once
// Registers the video asset type ("video": a VideoClip described in JSON, see VideoClip::FromJson) and
// the VideoPlayer component. Safe to call repeatedly.
namespace engine {

void RegisterVideoTypes();

}  // namespace engine
