#pragma once
// The resource manager's classes as scripts see them: `ResManager` (its script members) and `ImageResGroup`.
namespace engine {
class LuaRegistry;
}

// Adds BindResourcesClasses to the binding layer's client group; call before the Lua state starts.
void RegisterResourcesBindings();
void BindResourcesClasses(engine::LuaRegistry& registry);
