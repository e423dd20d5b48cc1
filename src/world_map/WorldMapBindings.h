#pragma once
// The world map's classes as scripts see them. The island terrain: `Terrian` (its script interface),
// `TerrainBoundary`, `TerrainWater.BrightRate` and `Road`. `StringBytes` parameters take a Lua string; an
// array of them takes a Lua array of strings.
namespace engine {
class LuaRegistry;
}

// Adds BindWorldMapClasses to the binding layer's client group; call before the Lua state starts.
void RegisterWorldMapBindings();
void BindWorldMapClasses(engine::LuaRegistry& registry);
// The island terrain's part of BindWorldMapClasses.
void BindIslandClasses(engine::LuaRegistry& registry);
