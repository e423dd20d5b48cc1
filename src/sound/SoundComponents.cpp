/*
 * Ties the SoundManager type to the name stored objects use.
 */
#include "sound/SoundComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "sound/SoundManager.h"

void RegisterSoundComponents() { engine::ComponentRegistry::Register<SoundManager>("SoundManager"); }
