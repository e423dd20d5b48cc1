#pragma once
// A script function and the table it is called on, held as their raw registry numbers so a call made every
// frame reads no reference cell. It is current while its state lives and no reference of that state was
// disposed since it was taken (a disposal may have freed either slot); a stale one is taken again from the
// references. It keeps nothing alive: its holder keeps the LuaFunction and LuaTable it was taken from.
#include <lua.hpp>

#include <atomic>
#include <cstdint>
#include <utility>

#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaStateCore.h"
#include "engine/lua/LuaTable.h"
#include "engine/lua/LuaValue.h"

namespace engine {

class LuaMethodRef {
 public:
  LuaMethodRef() = default;
  // Of a valid table; the function may be empty (a method known to be missing: hasFunction() is false).
  // Empty (never current) without a valid table or with a function of another state.
  LuaMethodRef(const LuaFunction& function, const LuaTable& self);

  bool current() const {
    return core_ != nullptr && core_->disposals.load(std::memory_order_relaxed) == epoch_ &&
           core_->alive.load(std::memory_order_acquire);
  }
  bool hasFunction() const { return fnRef_ != LUA_NOREF; }
  void Reset() { core_ = nullptr; }

  // function(self, args...) as LuaFunction::CallMethod makes it; only when current() and hasFunction().
  // Reads this object only before the script runs.
  [[gnu::always_inline]] bool Call(const LuaValue* const* args, int nargs, LuaError* error, LuaValue* result) const {
    return CallRefs(*core_->owner, fnRef_, selfRef_, args, nargs, error, result);
  }
  // The same reporting through `fail` (see CallRefsWith).
  template <class Fail>
  [[gnu::always_inline]] bool CallWith(const LuaValue* const* args, int nargs, LuaValue* result, Fail&& fail) const {
    return CallRefsWith(*core_->owner, fnRef_, selfRef_, args, nargs, result, std::forward<Fail>(fail));
  }

  // The call itself on state s: the handler at its fixed slot when possible, the function and self (nil for
  // LUA_NOREF) by registry number, the arguments, and the first result converted only when asked for.
  // False (reported in `error`, or logged) when it raised or off the main thread.
  // Inline: the calls made every frame keep their one function.
  [[gnu::always_inline]] static bool CallRefs(LuaState& s, int fnRef, int selfRef, const LuaValue* const* args,
                                              int nargs, LuaError* error, LuaValue* result) {
    if (error != nullptr && error->failed) *error = LuaError{};
    return CallRefsWith(s, fnRef, selfRef, args, nargs, result,
                        [error](LuaState& state, lua_State* L) { state.ReportFailedCall(L, error); });
  }
  // The same with `fail(s, L)` run when the call raised, the error on top of L (it must take it off, as
  // LuaState::ReportFailedCall does), so a caller that reports its own way builds no LuaError on success.
  template <class Fail>
  [[gnu::always_inline]] static bool CallRefsWith(LuaState& s, int fnRef, int selfRef, const LuaValue* const* args,
                                                  int nargs, LuaValue* result, Fail&& fail) {
    if (!LuaState::CheckThread()) return false;
    LuaState::Scope scope(s);
    // At most 8 slots: within the LUA_MINSTACK the C API keeps free for C code, so no stack check.
    lua_State* L = s.running();
    const bool fixed = s.HasFixedHandler(L);
    if (!fixed) s.PushHandler(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, fnRef);
    if (selfRef != LUA_NOREF) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, selfRef);
    } else {
      lua_pushnil(L);
    }
    for (int i = 0; i < nargs; ++i) s.PushValue(L, *args[i]);
    const int wanted = result != nullptr ? 1 : 0;
    const int handler = fixed ? LuaState::kHandlerSlot : -(nargs + 3);
    if (!s.EnterScriptCall(L, nargs + 2)) [[unlikely]] {
      fail(s, L);
      if (!fixed) lua_pop(L, 1);
      return false;
    }
    const int status = lua_pcall(L, nargs + 1, wanted, handler);
    s.LeaveScriptCall();
    if (status != 0) [[unlikely]] {
      fail(s, L);
      if (!fixed) lua_pop(L, 1);
      return false;
    }
    if (result != nullptr && lua_type(L, -1) != LUA_TNIL) *result = s.ToValue(L, -1);
    const int leave = wanted + (fixed ? 0 : 1);
    if (leave > 0) lua_pop(L, leave);
    return true;
  }

 private:
  const lua_detail::StateCore* core_ = nullptr;
  uint64_t epoch_ = 0;
  int fnRef_ = LUA_NOREF;
  int selfRef_ = LUA_NOREF;
};

}  // namespace engine
