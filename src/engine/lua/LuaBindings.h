#pragma once
// The list of binding functions the server's start runs, by group: each src folder registers its classes from
// one file of its own and adds that file's function here from an explicit init list (the app's start-up, or a
// test), never from a static initialiser, which a static library may drop. The engine's own classes need no
// entry: the server always registers them first.
#include <vector>

#include "engine/lua/LuaRegistry.h"

namespace engine {

class LuaBindings {
 public:
  using Binder = void (*)(LuaRegistry&);

  // Adding the same function twice keeps one entry. Main thread, before the server starts.
  static void Add(LuaBindingSet set, Binder binder);
  static void Remove(Binder binder);
  static std::vector<Binder> Get(LuaBindingSet set);
};

}  // namespace engine
