#pragma once
// The march classes as scripts see them: `MapPathUtil.Draw`, the route drawer `MarchSimulator.PathDrawer`,
// the batched `PathLine` and the soldier follower `SoldierPath`. RegisterMarchComponents names the component
// types for object templates ("MarchSimulator.PathDrawer", "MarchSimulator.UpdateManager", "SoldierPath",
// "Seeker") and makes the world map's tile grid the soldiers' search graph.
namespace engine {
class LuaRegistry;
}

// Registers the component types and adds BindMarchClasses to the binding layer's client group; call before
// the Lua state starts. Safe to call repeatedly.
void RegisterMarchBindings();
void RegisterMarchComponents();
void BindMarchClasses(engine::LuaRegistry& registry);
