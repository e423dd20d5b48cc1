#include "engine/lua/LuaCoroutine.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/lua/LuaState.h"

namespace engine {
namespace {

// The coroutine's own thread, or null when the reference holds none any more.
lua_State* ThreadOf(const LuaCoroutine& coroutine) {
  LuaState* state = coroutine.state();
  if (state == nullptr) return nullptr;
  lua_State* L = state->L();
  coroutine.Push(L);
  lua_State* thread = lua_tothread(L, -1);
  lua_pop(L, 1);  // the registry reference keeps the thread alive
  return thread;
}

// Only a coroutine that waits in a yield, or one never started, can be resumed from here; resuming one that
// runs (it called us) or that resumed another would break its stack.
bool Resumable(lua_State* thread, bool first) {
  const int status = lua_status(thread);
  if (status == LUA_YIELD) return true;
  lua_Debug ar;
  return first && status == 0 && lua_gettop(thread) > 0 && lua_getstack(thread, 0, &ar) == 0;
}

}  // namespace

Routine RunLuaCoroutine(LuaCoroutine coroutine) {
  bool first = true;
  for (;;) {
    if (!LuaState::CheckThread()) co_return;
    lua_State* thread = ThreadOf(coroutine);
    if (thread == nullptr || !Resumable(thread, first)) co_return;
    if (!first) lua_settop(thread, 0);  // the values of the last yield
    first = false;
    const int result = lua_resume(thread, 0);
    if (result != LUA_YIELD) {
      if (result != 0) {
        const char* message = lua_tostring(thread, -1);
        Log::Warning(std::string("Lua coroutine failed: ") + (message != nullptr ? message : "(no message)"));
      }
      lua_settop(thread, 0);
      co_return;
    }
    const double seconds = lua_gettop(thread) > 0 && lua_type(thread, 1) == LUA_TNUMBER ? lua_tonumber(thread, 1) : 0;
    lua_settop(thread, 0);
    if (seconds > 0 && std::isfinite(seconds)) {
      co_await WaitForSeconds(static_cast<float>(seconds));
    } else {
      co_await NextFrame{};
    }
  }
}

}  // namespace engine
