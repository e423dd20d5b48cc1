#pragma once
// The tile-map utilities, the quad tree and the zoned terrain root as scripts see them: the static class
// `TerrainUtils` (out parameters come back as extra results), `QTree` (64-bit ids are Lua numbers) and the
// component `MyTerrian`.
namespace engine {
class LuaRegistry;
}

// Adds BindZonedClasses to the binding layer's client group; call before the Lua state starts.
void RegisterZonedBindings();
void BindZonedClasses(engine::LuaRegistry& registry);
