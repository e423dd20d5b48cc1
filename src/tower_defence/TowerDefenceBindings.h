#pragma once
// The tower-defence classes the scripts use, bound to Lua.
namespace engine {
class LuaRegistry;
}

// Adds BindTowerDefenceClasses to the client binding set.
void RegisterTowerDefenceBindings();
void BindTowerDefenceClasses(engine::LuaRegistry& r);
