#pragma once
// Every binding set of the client, in registration order: the one list the start-up registers and the
// reference documentation is checked against, so a set cannot be bound without being documented.
#include <span>

#include "engine/lua/LuaBindings.h"

struct ClientBindingSet {
  const char* folder;      // the source folder whose classes it binds
  void (*registerSet)();   // adds `bind` to the binding layer's client group (and what the set needs with it)
  engine::LuaBindings::Binder bind;
};

std::span<const ClientBindingSet> ClientBindingSets();

// Registers every set; call once before the Lua state starts.
void RegisterClientBindings();
