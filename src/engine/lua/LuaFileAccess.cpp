// The standard library's file functions under the data-folder ruling (ScriptPath): each path argument is
// resolved inside the persistent-data folder before the library's own function sees it, and a refused one
// is a Lua error naming the function and the path. os.exit asks the client to quit instead of ending the
// process.
#include <stdlib.h>
#include <unistd.h>

#include <exception>
#include <lua.hpp>
#include <optional>
#include <string>

#include "engine/io/Application.h"
#include "engine/io/ScriptPath.h"
#include "engine/lua/LuaLibs.h"

namespace engine {
namespace {

// Which arguments of a function are paths, as bits (1: the first).
struct Wrapped {
  const char* table;  // nullptr: a global
  const char* field;
  unsigned paths;
};

constexpr Wrapped kWrapped[] = {
    {LUA_IOLIBNAME, "open", 1u},   {LUA_IOLIBNAME, "lines", 1u}, {LUA_IOLIBNAME, "input", 1u},
    {LUA_IOLIBNAME, "output", 1u}, {LUA_OSLIBNAME, "remove", 1u}, {LUA_OSLIBNAME, "rename", 3u},
    {nullptr, "dofile", 1u},       {nullptr, "loadfile", 1u},
};

// The resolved path, or the message of the refusal. Holds no C++ object past its return, so the Lua error
// raised after it unwinds nothing of ours.
bool Confine(const char* function, const char* path, size_t length, std::string& out) {
  try {
    std::string reason;
    std::optional<std::string> resolved = ScriptPath::Resolve(std::string_view(path, length), &reason);
    if (resolved) {
      out = std::move(*resolved);
      return true;
    }
    out = std::string(function) + ": " + ScriptPath::Refusal(std::string_view(path, length), reason);
  } catch (const std::exception& e) {
    out = std::string(function) + ": the path cannot be checked: " + e.what();
  }
  return false;
}

// Upvalues: the library's function, the name scripts know it by, the path bits. Arguments that are no text
// (an absent path of io.lines or dofile: the standard input; a file handle of io.input) pass unchanged.
int Call(lua_State* L) {
  const char* function = lua_tostring(L, lua_upvalueindex(2));
  const unsigned paths = static_cast<unsigned>(lua_tointeger(L, lua_upvalueindex(3)));
  const int n = lua_gettop(L);
  for (int i = 1; i <= n && i <= 8; ++i) {
    // A number is a path too: the library's own functions take its text.
    const int type = lua_type(L, i);
    if ((paths & (1u << (i - 1))) == 0 || (type != LUA_TSTRING && type != LUA_TNUMBER)) continue;
    size_t length = 0;
    const char* path = lua_tolstring(L, i, &length);
    bool ok;
    {
      std::string text;
      ok = Confine(function, path, length, text);
      lua_pushlstring(L, text.data(), text.size());
    }
    if (!ok) return lua_error(L);
    lua_replace(L, i);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

// os.exit: the client's own quit, so the player ends the run as for Lua.QuitGame. The frame under way
// finishes first.
int Exit(lua_State*) {
  Application::Quit();
  return 0;
}

// os.tmpname: a fresh empty file in the data folder, not in the system's temporary folder.
int TempName(lua_State* L) {
  bool ok;
  {
    std::string text;
    try {
      std::string name = Application::persistentDataPath() + "/lua_XXXXXX";
      const int fd = ::mkstemp(name.data());
      ok = fd >= 0;
      if (ok) ::close(fd);
      text = ok ? name : std::string("os.tmpname: cannot make a file in the data folder");
    } catch (const std::exception& e) {
      ok = false;
      text = std::string("os.tmpname: ") + e.what();
    }
    lua_pushlstring(L, text.data(), text.size());
  }
  if (!ok) return lua_error(L);
  return 1;
}

void SetField(lua_State* L, const char* table, const char* field) {
  if (table == nullptr) {
    lua_setfield(L, LUA_GLOBALSINDEX, field);
    return;
  }
  lua_getfield(L, LUA_GLOBALSINDEX, table);
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, field);
  }
  lua_pop(L, 2);
}

}  // namespace

void LuaLibs::ConfineFileAccess(lua_State* L) {
  for (const Wrapped& w : kWrapped) {
    if (w.table != nullptr) {
      lua_getfield(L, LUA_GLOBALSINDEX, w.table);
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        continue;
      }
      lua_getfield(L, -1, w.field);
      lua_remove(L, -2);
    } else {
      lua_getfield(L, LUA_GLOBALSINDEX, w.field);
    }
    if (!lua_isfunction(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    const std::string name = w.table != nullptr ? std::string(w.table) + "." + w.field : std::string(w.field);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushinteger(L, static_cast<lua_Integer>(w.paths));
    lua_pushcclosure(L, &Call, 3);
    SetField(L, w.table, w.field);
  }
  lua_pushcfunction(L, &Exit);
  SetField(L, LUA_OSLIBNAME, "exit");
  lua_pushcfunction(L, &TempName);
  SetField(L, LUA_OSLIBNAME, "tmpname");
  // It opens files along a search path of its own; scripts find modules through require.
  lua_pushnil(L);
  SetField(L, LUA_LOADLIBNAME, "searchpath");
}

}  // namespace engine
