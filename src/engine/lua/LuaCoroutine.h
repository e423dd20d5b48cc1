#pragma once
// A Lua coroutine held from C++, and the engine routine that runs one: scripts hand coroutines to natives
// that take a routine (a scene object's StartCoroutineExt).
#include <lua.hpp>

#include <string>

#include "engine/lua/LuaConv.h"
#include "engine/lua/LuaRef.h"
#include "engine/routine/Routine.h"

namespace engine {

class LuaCoroutine : public LuaRef {
 public:
  LuaCoroutine() = default;
  // The reference when it holds a coroutine, else an empty one.
  explicit LuaCoroutine(const LuaRef& ref) : LuaRef(ref.luaType() == LUA_TTHREAD ? ref : LuaRef()) {}
};

template <>
struct LuaConv<LuaCoroutine> {
  static std::string Name(const LuaRegistry&) { return "thread"; }
  static bool Is(lua_State* L, int idx, LuaState&) { return lua_type(L, idx) == LUA_TTHREAD; }
  static LuaCoroutine Get(const LuaCallContext& c, int idx) {
    if (lua_type(c.L, idx) != LUA_TTHREAD) LuaConvSupport::Fail(c, idx, "thread");
    return LuaCoroutine(LuaRef::FromStack(c.state, c.L, idx));
  }
  static void Push(lua_State* L, LuaState&, const LuaCoroutine& v) { v.Push(L); }
};

// Resumes the coroutine once per step, from its start (a fresh one only) or its last yield. A yield of a
// positive number waits that many seconds of scaled time, any other yield until the next frame. The routine
// ends when the coroutine returns, raises (logged as a warning), is found running, dead or resumed elsewhere,
// or when its state is gone. Main thread only.
Routine RunLuaCoroutine(LuaCoroutine coroutine);

}  // namespace engine
