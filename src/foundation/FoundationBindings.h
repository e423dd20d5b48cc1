#pragma once
// The foundation helpers as scripts see them: `DateTimeUtility`, the string helpers as methods of strings
// (and as `StringExtension`), and the rectangle and scene-object helpers as methods of those values.
namespace engine {
class LuaRegistry;
}

// Adds BindFoundationClasses to the binding layer's client group; call before the Lua state starts.
void RegisterFoundationBindings();
void BindFoundationClasses(engine::LuaRegistry& registry);
