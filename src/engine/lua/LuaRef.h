#pragma once
// A shared reference to a Lua value kept in its state's registry; inert once the state is disposed.
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/lua/LuaStateCore.h"

namespace engine {

class LuaState;
namespace lua_detail {
struct RefCell;
struct StateCore;
}  // namespace lua_detail

// What a failed chunk or call reports.
struct LuaError {
  bool failed = false;
  std::string message;    // the error text as Lua gave it, e.g. "Game:12: attempt to index nil"
  std::string source;     // where it was raised, e.g. "Game:12: "; empty when the text names no place
  std::string traceback;  // "stack traceback:..." at the point of the error
};

class LuaRef {
 public:
  LuaRef() = default;

  // True while the reference holds a value of a state that is still alive.
  bool valid() const {
    return cell_ != nullptr && cell_->ref.load(std::memory_order_relaxed) != LUA_NOREF &&
           cell_->core->alive.load(std::memory_order_acquire);
  }
  explicit operator bool() const { return valid(); }
  // The registry reference number, or LUA_NOREF (-2) when none.
  int ref() const;
  // Lua type of the value (LUA_TTABLE, LUA_TFUNCTION, ...), LUA_TNIL when none.
  int luaType() const;
  // Generation of the state the value belongs to (0 when none); a new state never reuses one.
  uint64_t generation() const;
  // The owning state, or null when it is gone (main thread only).
  LuaState* state() const { return valid() ? cell_->core->owner : nullptr; }

  // Releases the registry slot for every copy; later use reads as nil.
  void Dispose();

  // Pushes the value (nil when inert) onto L, which must be a thread of the owning state.
  void Push(lua_State* L) const {
    if (valid()) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref.load(std::memory_order_relaxed));
    } else {
      lua_pushnil(L);
    }
  }

  // Same Lua value (lua_rawequal). Two inert or empty references are equal.
  friend bool operator==(const LuaRef& a, const LuaRef& b);

  // Takes a reference to the value at idx of L (a thread of state).
  static LuaRef FromStack(LuaState& state, lua_State* L, int idx);

 protected:
  explicit LuaRef(std::shared_ptr<lua_detail::RefCell> cell) : cell_(std::move(cell)) {}
  std::shared_ptr<lua_detail::RefCell> cell_;

  friend class LuaValue;
  friend class LuaTable;
  friend class LuaFunction;
  friend class LuaMethodRef;
};

}  // namespace engine
