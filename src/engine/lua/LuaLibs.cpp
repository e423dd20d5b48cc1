#include "engine/lua/LuaLibs.h"

#include <lua.hpp>

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/lua/LuaState.h"

extern "C" int luaopen_socket_core(lua_State* L);

namespace engine {
namespace {

void Open(lua_State* L, lua_CFunction open, const char* name) {
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

void Remove(lua_State* L, const char* table, const char* field) {
  lua_getfield(L, LUA_GLOBALSINDEX, table);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, field);
  }
  lua_pop(L, 1);
}

// Leaves the result of a text load as load() answers it: the function, or nil and the message.
int LoadResult(lua_State* L, bool ok) {
  if (ok) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// The lowest stack address at which native code may still call back into a script on this thread; 0 when
// the thread's stack is unknown. A quarter of the stack stays free (at least 256 KiB, at most 4 MiB): room
// for the error's unwinding, the traceback handler and the native frames of one more level.
uintptr_t StackFloor() {
  static thread_local const uintptr_t floor = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t{0};
    void* low = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &low, &size) == 0 && low != nullptr && size > 0;
    pthread_attr_destroy(&attr);
    if (!known) return uintptr_t{0};
    const size_t reserve = std::clamp<size_t>(size / 4, size_t{256} << 10, size_t{4} << 20);
    return reserve < size ? reinterpret_cast<uintptr_t>(low) + reserve : uintptr_t{0};
  }();
  return floor;
}

// The library's function that a guard stands in for: in the registry, out of scripts' reach (an upvalue
// would hand it to debug.getupvalue), under the number the guard's upvalue holds.
void PushGuarded(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, static_cast<int>(lua_tointeger(L, lua_upvalueindex(1))));
}

// Raises a Lua error, instead of letting native code call a script once more, when the native stack is
// nearly used up.
void CheckStack(lua_State* L) {
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) >= StackFloor()) [[likely]] return;
  luaL_error(L, "stack overflow (the native stack is nearly used up: recursion through native calls)");
}

// Replaces table[field] by a guard that checks the stack and calls the original; answers the original's
// registry number (LUA_NOREF when there was none).
int Guard(lua_State* L, const char* table, const char* field, lua_CFunction guard) {
  int ref = LUA_NOREF;
  lua_getfield(L, LUA_GLOBALSINDEX, table);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, field);
    if (lua_isfunction(L, -1)) {
      ref = luaL_ref(L, LUA_REGISTRYINDEX);
      lua_pushinteger(L, ref);
      lua_pushcclosure(L, guard, 1);
      lua_setfield(L, -2, field);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  return ref;
}

}  // namespace

// These C functions hold no C++ objects: Lua errors raised in them unwind nothing of ours.

int LuaLibs::Guarded(lua_State* L) {
  CheckStack(L);
  PushGuarded(L);
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// coroutine.wrap: the function it answers resumes the coroutine through the library's resume (upvalue 1)
// after the stack check, and raises what the coroutine raised. The message is passed on as it is: one place
// more per level, as the library adds, made a deep recursion's message quadratic in its depth.
int LuaLibs::Wrap(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  // As the library's own: a coroutine's body is a Lua function.
  if (lua_iscfunction(L, 1)) return luaL_argerror(L, 1, "Lua function expected");
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, -2);
  lua_pushcclosure(L, &LuaLibs::WrapCall, 2);
  return 1;
}

int LuaLibs::WrapCall(lua_State* L) {
  CheckStack(L);
  const int nargs = lua_gettop(L);
  PushGuarded(L);
  lua_insert(L, 1);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_insert(L, 2);
  lua_call(L, nargs + 1, LUA_MULTRET);
  if (lua_toboolean(L, 1)) return lua_gettop(L) - 1;
  lua_settop(L, 2);
  return lua_error(L);
}

int LuaLibs::Searcher(lua_State* L) {
  LuaState* state = LuaState::From(L);
  if (state == nullptr) {
    lua_pushliteral(L, "\n\tno script loader");
    return 1;
  }
  const int n = state->RunLoader(L);
  if (n < 0) return lua_error(L);
  return n;
}

int LuaLibs::Load(lua_State* L) {
  const char* name = luaL_optstring(L, 2, nullptr);
  bool ok;
  if (lua_type(L, 1) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    ok = LuaState::LoadChunk(L, s, n, name != nullptr ? name : s);
  } else {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (true) {
      CheckStack(L);
      lua_pushvalue(L, 1);
      lua_call(L, 0, 1);
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      if (lua_type(L, -1) != LUA_TSTRING) return luaL_error(L, "reader function must return a string");
      if (lua_objlen(L, -1) == 0) {
        lua_pop(L, 1);
        break;
      }
      luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    ok = LuaState::LoadChunk(L, s, n, name != nullptr ? name : "=(load)");
  }
  if (ok && !lua_isnoneornil(L, 4)) {
    lua_pushvalue(L, 4);
    lua_setfenv(L, -2);
  }
  return LoadResult(L, ok);
}

int LuaLibs::LoadString(lua_State* L) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  const char* name = luaL_optstring(L, 2, s);
  return LoadResult(L, LuaState::LoadChunk(L, s, n, name));
}

int LuaLibs::LoadFile(lua_State* L) {
  const char* file = luaL_optstring(L, 1, nullptr);
  const bool ok = luaL_loadfilex(L, file, "t") == 0;
  if (ok && !lua_isnoneornil(L, 3)) {
    lua_pushvalue(L, 3);
    lua_setfenv(L, -2);
  }
  return LoadResult(L, ok);
}

int LuaLibs::DoFile(lua_State* L) {
  const char* file = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  if (luaL_loadfilex(L, file, "t") != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// debug.setlocal for the frames of Lua functions only: a native frame's slots hold its arguments, which the
// native may still be reading (strings it points into among them).
int LuaLibs::SetLocal(lua_State* L) {
  int arg = 0;
  lua_State* L1 = L;
  if (lua_type(L, 1) == LUA_TTHREAD) {
    L1 = lua_tothread(L, 1);
    arg = 1;
  }
  lua_Debug ar;
  if (lua_getstack(L1, luaL_checkint(L, arg + 1), &ar) == 0) return luaL_argerror(L, arg + 1, "level out of range");
  const int n = luaL_checkint(L, arg + 2);
  luaL_checkany(L, arg + 3);
  if (lua_getinfo(L1, "S", &ar) == 0 || std::strcmp(ar.what, "C") == 0)
    return luaL_error(L, "cannot change the locals of a native function");
  lua_settop(L, arg + 3);
  if (L1 != L) lua_xmove(L, L1, 1);
  lua_pushstring(L, lua_setlocal(L1, &ar, n));  // takes the value either way
  return 1;
}

// debug.setupvalue for Lua functions only: a bound native's upvalue is the host's record of it.
int LuaLibs::SetUpvalue(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  if (lua_iscfunction(L, 1)) return luaL_error(L, "cannot change the upvalues of a native function");
  const int n = luaL_checkint(L, 2);
  luaL_checkany(L, 3);
  lua_settop(L, 3);
  const char* name = lua_setupvalue(L, 1, n);
  if (name == nullptr) {
    lua_pop(L, 1);
    return 0;
  }
  lua_pushstring(L, name);
  return 1;
}

void LuaLibs::OpenSafe(lua_State* L) {
  Open(L, luaopen_base, "");
  Open(L, luaopen_package, LUA_LOADLIBNAME);
  Open(L, luaopen_table, LUA_TABLIBNAME);
  Open(L, luaopen_io, LUA_IOLIBNAME);
  Open(L, luaopen_os, LUA_OSLIBNAME);
  Open(L, luaopen_string, LUA_STRLIBNAME);
  Open(L, luaopen_math, LUA_MATHLIBNAME);
  Open(L, luaopen_debug, LUA_DBLIBNAME);
  Open(L, luaopen_bit, LUA_BITLIBNAME);
  Open(L, luaopen_jit, LUA_JITLIBNAME);

  Remove(L, LUA_OSLIBNAME, "execute");
  Remove(L, LUA_IOLIBNAME, "popen");
  Remove(L, LUA_LOADLIBNAME, "loadlib");
  // The registry holds the host's references, caches and class metatables.
  Remove(L, LUA_DBLIBNAME, "getregistry");
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_DBLIBNAME);
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, &LuaLibs::SetLocal);
    lua_setfield(L, -2, "setlocal");
    lua_pushcfunction(L, &LuaLibs::SetUpvalue);
    lua_setfield(L, -2, "setupvalue");
  }
  lua_pop(L, 1);

  const int resume = Guard(L, LUA_COLIBNAME, "resume", &LuaLibs::Guarded);
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_COLIBNAME);
  if (resume != LUA_NOREF && lua_istable(L, -1)) {
    lua_pushinteger(L, resume);
    lua_pushcclosure(L, &LuaLibs::Wrap, 1);
    lua_setfield(L, -2, "wrap");
  }
  lua_pop(L, 1);
  Guard(L, LUA_STRLIBNAME, "gsub", &LuaLibs::Guarded);
  Guard(L, LUA_STRLIBNAME, "format", &LuaLibs::Guarded);
  Guard(L, LUA_TABLIBNAME, "sort", &LuaLibs::Guarded);
  Guard(L, "_G", "print", &LuaLibs::Guarded);

  lua_pushcfunction(L, &LuaLibs::Load);
  lua_setfield(L, LUA_GLOBALSINDEX, "load");
  lua_pushcfunction(L, &LuaLibs::LoadString);
  lua_setfield(L, LUA_GLOBALSINDEX, "loadstring");
  lua_pushcfunction(L, &LuaLibs::LoadFile);
  lua_setfield(L, LUA_GLOBALSINDEX, "loadfile");
  lua_pushcfunction(L, &LuaLibs::DoFile);
  lua_setfield(L, LUA_GLOBALSINDEX, "dofile");
  ConfineFileAccess(L);

  // package.loaders: keep the preload searcher, put the hook in place of the file and native loaders.
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_getfield(L, -1, "loaders");
  if (lua_istable(L, -1)) {
    for (int i = static_cast<int>(lua_objlen(L, -1)); i >= 2; --i) {
      lua_pushnil(L);
      lua_rawseti(L, -2, i);
    }
    lua_pushcfunction(L, &LuaLibs::Searcher);
    lua_rawseti(L, -2, 2);
  }
  lua_pop(L, 1);
  // Nothing native may be reached through require either.
  lua_getfield(L, -1, "preload");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, "ffi");
  }
  lua_pop(L, 2);
}

void LuaLibs::OpenSocket(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);
  lua_getfield(L, -1, "preload");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
  }
  lua_pop(L, 2);
}

}  // namespace engine
