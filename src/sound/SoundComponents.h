#pragma once
// Registers the sound service's component type ("SoundManager") with the component type registry, so object
// templates and scenes can name it. Safe to call repeatedly.
void RegisterSoundComponents();
