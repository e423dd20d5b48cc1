#pragma once
// The engine's classes as scripts see them: scene objects, transforms, components, value types, time, log,
// application, preferences, the asset, render and toolkit classes that scripts pass to client natives, and
// the layer's own helpers (IsNull, LuaTimer). The server registers them first.
#include "engine/lua/LuaRegistry.h"

namespace engine {

class EngineBindings {
 public:
  static void Register(LuaRegistry& registry);
};

}  // namespace engine
