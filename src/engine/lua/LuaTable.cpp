/*
 * Reads and writes Lua table fields from C++ on whichever Lua thread is running. The getters and
 * setters differ in how they push the key; GetWith and SetWith do the shared work of checking
 * thread and state, running the access and restoring the stack height.
 */
#include "engine/lua/LuaTable.h"

#include <lua.hpp>

#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"

namespace engine {

LuaTable::LuaTable(const LuaRef& ref) : LuaRef(ref.luaType() == LUA_TTABLE ? ref : LuaRef()) {}

namespace {

template <class PushKey>
LuaValue GetWith(const LuaTable& table, PushKey pushKey) {
  if (!LuaState::CheckThread()) return {};
  LuaState* s = table.state();
  if (s == nullptr) return {};
  // A metamethod run by the lookup may dispose the state; the scope delays the close until the
  // result is converted and the stack reset.
  LuaState::Scope scope(*s);
  lua_State* L = s->running();
  const int top = lua_gettop(L);
  lua_checkstack(L, 8);
  table.Push(L);
  pushKey(L);
  // With top at 3 the table sits at 4 and the key at 5; IndexTop puts the value in the key's
  // place, and lua_settop later drops both.
  s->IndexTop(L, top + 1);
  LuaValue out = s->ToValue(L, -1);
  lua_settop(L, top);
  return out;
}

template <class PushKey>
bool SetWith(const LuaTable& table, PushKey pushKey, const LuaValue& value) {
  if (!LuaState::CheckThread()) return false;
  LuaState* s = table.state();
  if (s == nullptr) return false;
  LuaState::Scope scope(*s);
  lua_State* L = s->running();
  const int top = lua_gettop(L);
  lua_checkstack(L, 8);
  table.Push(L);
  pushKey(L);
  s->PushValue(L, value);
  const bool ok = s->AssignTop(L, top + 1);
  lua_settop(L, top);
  return ok;
}

}  // namespace

LuaValue LuaTable::Get(std::string_view key) const {
  return GetWith(*this, [key](lua_State* L) { lua_pushlstring(L, key.data(), key.size()); });
}

LuaValue LuaTable::Get(int index) const {
  return GetWith(*this, [index](lua_State* L) { lua_pushinteger(L, index); });
}

bool LuaTable::Set(std::string_view key, const LuaValue& value) const {
  return SetWith(*this, [key](lua_State* L) { lua_pushlstring(L, key.data(), key.size()); }, value);
}

bool LuaTable::Set(int index, const LuaValue& value) const {
  return SetWith(*this, [index](lua_State* L) { lua_pushinteger(L, index); }, value);
}

LuaFunction LuaTable::GetFunction(std::string_view key) const {
  const LuaValue v = Get(key);
  return v.type() == LuaValue::Type::Function ? v.AsFunction() : LuaFunction();
}

int LuaTable::Length() const {
  if (!LuaState::CheckThread()) return 0;
  LuaState* s = state();
  if (s == nullptr) return 0;
  lua_State* L = s->running();
  Push(L);
  // lua_objlen runs no metamethod in the 5.1 API, so no script code can raise or dispose the state
  // here, and neither a Scope nor a protected call is needed.
  const int n = static_cast<int>(lua_objlen(L, -1));
  lua_pop(L, 1);
  return n;
}

}  // namespace engine
