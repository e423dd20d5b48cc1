#include "engine/lua/LuaConv.h"

namespace engine {

void LuaConvSupport::Fail(const LuaCallContext& c, int idx, std::string_view expected) {
  const std::string got = Describe(c.L, idx, c.state);
  if (c.binding == nullptr) throw LuaArgError("bad Lua result (" + std::string(expected) + " expected, got " + got + ")");
  throw LuaArgError("bad argument #" + std::to_string(idx) + " to '" + c.binding->name + "' (" + std::string(expected) +
                    " expected, got " + got + ")");
}

void LuaConvSupport::FailDestroyed(const LuaCallContext& c, int idx, std::string_view className) {
  const std::string where = c.binding != nullptr ? c.binding->name : std::string("callback");
  throw LuaArgError("bad argument #" + std::to_string(idx) + " to '" + where + "' (the " + std::string(className) +
                    " has been destroyed)");
}

std::string LuaConvSupport::Describe(lua_State* L, int idx, const LuaState& state) {
  if (const LuaBoxHeader* box = LuaObjects::ToBox(L, idx)) {
    const LuaRegistry& r = state.registry();
    if (box->classIndex >= 0 && static_cast<size_t>(box->classIndex) < r.size())
      return r.at(static_cast<size_t>(box->classIndex)).name;
  }
  if (lua_type(L, idx) == LUA_TTABLE && lua_getmetatable(L, idx)) {
    // A value type reads as its class name.
    const int vt = state.registry().valueTypesRef();
    std::string name;
    if (vt != LUA_NOREF) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, vt);
      lua_pushvalue(L, -2);
      lua_rawget(L, -2);
      if (lua_isnumber(L, -1)) name = state.registry().at(static_cast<size_t>(lua_tointeger(L, -1))).name;
      lua_pop(L, 2);
    }
    lua_pop(L, 1);
    if (!name.empty()) return name;
  }
  return luaL_typename(L, idx);
}

bool LuaConvSupport::HasMetatable(lua_State* L, int idx, int mtRef) {
  if (mtRef == LUA_NOREF || lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, mtRef);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

}  // namespace engine
