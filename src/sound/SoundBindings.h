#pragma once
// The sound service as scripts see it: `SoundManager` (its script operations and the three settings) and the
// audio source that GetSound hands out.
namespace engine {
class LuaRegistry;
}

// Adds BindSoundClasses to the binding layer's client group; call before the Lua state starts.
void RegisterSoundBindings();
void BindSoundClasses(engine::LuaRegistry& registry);
