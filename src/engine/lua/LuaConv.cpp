/*
 * Words the errors for Lua values that cannot cross to C++, and checks a binding's declared
 * limits. The Fail functions throw LuaArgError, and their text depends on the context: a plain
 * argument, an item of a list, or a callback's result, which has no binding. Describe supplies the
 * "got" part of a type mismatch, and HasMetatable recognises value types by the identity of their
 * metatable.
 */
#include "engine/lua/LuaConv.h"

namespace engine {

namespace {

// "bad argument #2 to 'X:Y' (" with the item of a list when one is being read.
std::string ArgumentPrefix(const LuaCallContext& c, int idx) {
  const std::string where = c.binding != nullptr ? c.binding->name : std::string("callback");
  // While a list is read, idx is the slot of the pushed item, so the list's own number is
  // reported: item 3 of argument 2 gives "#2" and "item 3".
  std::string s = "bad argument #" + std::to_string(c.listArg != 0 ? c.listArg : idx) + " to '" + where + "' (";
  if (c.listArg != 0) s += "item " + std::to_string(c.listItem) + ": ";
  return s;
}

}  // namespace

void LuaConvSupport::Fail(const LuaCallContext& c, int idx, std::string_view expected) {
  const std::string got = Describe(c.L, idx, c.state);
  if (c.binding == nullptr && c.listArg == 0)
    throw LuaArgError("bad Lua result (" + std::string(expected) + " expected, got " + got + ")");
  throw LuaArgError(ArgumentPrefix(c, idx) + std::string(expected) + " expected, got " + got + ")");
}

void LuaConvSupport::FailDestroyed(const LuaCallContext& c, int idx, std::string_view className) {
  throw LuaArgError(ArgumentPrefix(c, idx) + "the " + std::string(className) + " has been destroyed)");
}

void LuaConvSupport::FailRange(const LuaCallContext& c, int idx) {
  if (c.binding == nullptr && c.listArg == 0) throw LuaArgError("bad Lua result (number out of range)");
  throw LuaArgError(ArgumentPrefix(c, idx) + "number out of range)");
}

// Needs a context with a binding, so it cannot serve callback results.
void LuaConvSupport::CheckLimits(const LuaCallContext& c, int first) {
  for (const LuaLimit& limit : c.binding->limits) {
    // With first = 2, parameter 1 is read at stack index 2.
    const int idx = first + limit.param - 1;
    if (limit.kind == LuaLimit::Kind::Length) {
      const int t = lua_type(c.L, idx);
      // The maximum itself passes: a limit of 16 accepts 16 items and refuses 17.
      if ((t != LUA_TTABLE && t != LUA_TSTRING) || static_cast<double>(lua_objlen(c.L, idx)) <= limit.max) continue;
      throw LuaArgError("bad argument #" + std::to_string(idx) + " to '" + c.binding->name + "' (" +
                        (t == LUA_TTABLE ? "table of more than " : "string of more than ") +
                        std::to_string(static_cast<long long>(limit.max)) + (t == LUA_TTABLE ? " items)" : " bytes)"));
    }
    // Values of other types are left to the conversion, which names what it expected.
    int isNumber = 0;
    const lua_Number d = lua_tonumberx(c.L, idx, &isNumber);
    // NaN fails both comparisons and is refused; numeric strings convert, so they are held to the
    // range too.
    if (!isNumber || (d >= limit.min && d <= limit.max)) continue;
    throw LuaArgError("bad argument #" + std::to_string(idx) + " to '" + c.binding->name +
                      "' (number out of range: " + c.binding->ParamText(c.state.registry(), static_cast<size_t>(limit.param)) +
                      ")");
  }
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
      // This table maps a value type's metatable to its class index, so the metatable itself is
      // the key.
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
  // lua_getmetatable pushes nothing when it returns 0, so this early return leaves the stack
  // balanced.
  if (mtRef == LUA_NOREF || lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, mtRef);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

}  // namespace engine
