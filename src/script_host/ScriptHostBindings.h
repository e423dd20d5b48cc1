#pragma once
// The script host's classes as scripts see them: the facade `Lua`, `LuaBehaviourBase` and `LuaBehaviour`.
namespace engine {
class LuaRegistry;
}

// Adds BindScriptHostClasses to the binding layer's client group; call before the Lua state starts.
void RegisterScriptHostBindings();
void BindScriptHostClasses(engine::LuaRegistry& registry);
