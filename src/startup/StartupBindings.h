#pragma once
// The start-up's classes as scripts see them: `GameStart` (its script operations and constants) and the shell
// components the scripts drive: `Transition`, `CGManager`, `ClickButton` and `CloseButton`.
namespace engine {
class LuaRegistry;
}

// Adds BindStartupClasses to the binding layer's client group; call before the Lua state starts.
void RegisterStartupBindings();
void BindStartupClasses(engine::LuaRegistry& registry);
