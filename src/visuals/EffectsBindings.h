#pragma once
// The world visuals' effect and animation classes as scripts see them: the mesh-frame players and their
// manager, the terrain fog and scan ring, the frozen blurred background, the screen shot, the object
// tint, the effect material (`Material`) that the fog hands out, and the meshes (`Mesh`) that natives make
// for scripts.
#include <cstddef>
#include <memory>

namespace engine {
class LuaRegistry;
class LuaState;
class Mesh;
}  // namespace engine

// Adds BindEffectsClasses to the binding layer's client group; call before the Lua state starts.
void RegisterEffectsBindings();
void BindEffectsClasses(engine::LuaRegistry& registry);

// Registers the component types of these classes with the component type registry (by their class names,
// "Vantor.CameraRenderSensor" for the camera sensor) and the "meshanimation" asset type. Safe to call
// repeatedly.
void RegisterEffectsComponents();

// Keeps a mesh made for a script of `state` alive until the script destroys it (Object.Destroy) or the state is
// replaced, so that the handle the script holds stays valid; answers the mesh. At most kScriptMeshLimit such
// meshes live at once: beyond, an std::length_error (a Lua error for the script).
inline constexpr size_t kScriptMeshLimit = 4096;
engine::Mesh* KeepScriptMesh(engine::LuaState& state, std::shared_ptr<engine::Mesh> mesh);
