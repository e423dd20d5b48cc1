#pragma once
// The world visuals' effect and animation classes as scripts see them: the mesh-frame players and their
// manager, the terrain fog and scan ring, the frozen blurred background, the screen shot, the object
// tint, and the effect material (`Material`) that the fog hands out.
namespace engine {
class LuaRegistry;
}

// Adds BindEffectsClasses to the binding layer's client group; call before the Lua state starts.
void RegisterEffectsBindings();
void BindEffectsClasses(engine::LuaRegistry& registry);

// Registers the component types of these classes with the component type registry (by their class names,
// "Vantor.CameraRenderSensor" for the camera sensor) and the "meshanimation" asset type. Safe to call
// repeatedly.
void RegisterEffectsComponents();
