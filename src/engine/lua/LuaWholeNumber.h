#pragma once
// A 32-bit integer parameter that only a whole Lua number within the int range selects. Lua numbers do not
// tell integers from floats, so an integer overload beside a float one of the same arity takes this type and
// comes first: Random(2, 5) then follows the integer rule and Random(2.5, 5) the float one.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/lua/LuaConv.h"

namespace engine {

struct LuaWholeNumber {
  int32_t value = 0;
};

template <>
struct LuaConv<LuaWholeNumber> {
  static std::string Name(const LuaRegistry&) { return "integer"; }
  static bool Whole(lua_Number d) {
    return std::floor(d) == d && d >= static_cast<lua_Number>(std::numeric_limits<int32_t>::min()) &&
           d <= static_cast<lua_Number>(std::numeric_limits<int32_t>::max());
  }
  static bool Is(lua_State* L, int idx, LuaState&) { return lua_type(L, idx) == LUA_TNUMBER && Whole(lua_tonumber(L, idx)); }
  static LuaWholeNumber Get(const LuaCallContext& c, int idx) {
    if (lua_type(c.L, idx) != LUA_TNUMBER || !Whole(lua_tonumber(c.L, idx)))
      LuaConvSupport::Fail(c, idx, "whole number within the 32-bit range");
    return LuaWholeNumber{static_cast<int32_t>(lua_tonumber(c.L, idx))};
  }
  static void Push(lua_State* L, LuaState&, LuaWholeNumber v) { lua_pushnumber(L, v.value); }
};

}  // namespace engine
