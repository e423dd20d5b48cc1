#include "engine/lua/LuaFunction.h"

#include <lua.hpp>

#include "engine/lua/LuaState.h"

namespace engine {
namespace {

void FailGone(LuaError* error) {
  LuaError e;
  e.failed = true;
  e.message = "attempt to call a Lua function that is empty or whose state is gone";
  if (error != nullptr) {
    *error = std::move(e);
  } else {
    LuaState::Report(e);
  }
}

}  // namespace

LuaFunction::LuaFunction(const LuaRef& ref) : LuaRef(ref.luaType() == LUA_TFUNCTION ? ref : LuaRef()) {}

LuaValue LuaFunction::Call(std::span<const LuaValue> args, LuaError* error) const {
  if (error != nullptr) *error = LuaError{};
  if (!LuaState::CheckThread()) return {};
  LuaState* s = state();
  if (s == nullptr) {
    FailGone(error);
    return {};
  }
  LuaState::Scope scope(*s);
  lua_State* L = s->running();
  const int top = lua_gettop(L);
  lua_checkstack(L, static_cast<int>(args.size()) + 4);
  s->PushHandler(L);
  Push(L);
  for (const LuaValue& a : args) s->PushValue(L, a);
  LuaValue out;
  if (s->PCallAt(L, top + 1, static_cast<int>(args.size()), 1, error) && lua_type(L, top + 2) != LUA_TNIL)
    out = s->ToValue(L, top + 2);
  lua_settop(L, top);
  return out;
}

LuaValue LuaFunction::CallMethod(const LuaTable& self, const LuaValue& a1, const LuaValue& a2, const LuaValue& a3,
                                 const LuaValue& a4, LuaError* error) const {
  if (error != nullptr) *error = LuaError{};
  if (!LuaState::CheckThread()) return {};
  LuaState* s = state();
  if (s == nullptr) {
    FailGone(error);
    return {};
  }
  LuaState::Scope scope(*s);
  // At most 7 slots: within the LUA_MINSTACK the C API keeps free for C code, so no stack check.
  lua_State* L = s->running();
  // Trailing nils are left out: the function reads them as nil all the same.
  const LuaValue* args[] = {&a1, &a2, &a3, &a4};
  int n = 4;
  while (n > 0 && args[n - 1]->storage().index() == 0) --n;
  s->PushHandler(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref.load(std::memory_order_relaxed));
  self.Push(L);
  for (int i = 0; i < n; ++i) s->PushValue(L, *args[i]);
  // The handler sits below the function and its n + 1 arguments.
  if (!s->PCallAt(L, -(n + 3), n + 1, 1, error)) {
    lua_pop(L, 1);
    return {};
  }
  LuaValue out = lua_type(L, -1) == LUA_TNIL ? LuaValue() : s->ToValue(L, -1);
  lua_pop(L, 2);
  return out;
}

}  // namespace engine
