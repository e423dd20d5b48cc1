#pragma once
// The touch input and guide classes as scripts see them: `SimpleInputHandler` (a LuaBehaviour with
// `AttachInput`) and the guide facade `GuideManagerWrapper` (`Instance`, `ActiveGuide`, `LostConnection`).
// The guide engine itself is reached only through the facade.
namespace engine {
class LuaRegistry;
}

// Adds BindInputGuideClasses to the binding layer's client group; call before the Lua state starts.
void RegisterInputGuideBindings();
void BindInputGuideClasses(engine::LuaRegistry& registry);
