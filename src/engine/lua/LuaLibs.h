#pragma once
// The libraries of a state: the standard ones without what could run native code or precompiled chunks
// (os.execute, io.popen, package.loadlib, the native-module loaders, the FFI; load, loadstring, loadfile and
// dofile take text only; the debug library cannot reach the registry, nor the locals and upvalues of native
// functions, where the host keeps its own values), with every file they open, create, rename or delete inside
// the persistent-data folder (ScriptPath) and os.exit as the client's quit, the searcher that asks the state's
// loader hook, and the layer's extensions.
#include <cstdint>

struct lua_State;

namespace engine {

class LuaLibs {
 public:
  // Opens and trims the standard libraries and installs the searcher (package.loaders = {preload, hook}).
  static void OpenSafe(lua_State* L);
  // The socket module's core ("socket.core" in package.preload).
  static void OpenSocket(lua_State* L);
  // io.open, io.lines, io.input, io.output, os.remove, os.rename, dofile and loadfile confine their paths
  // to the data folder; os.exit quits through the client, os.tmpname makes its file in the data folder, and
  // package.searchpath is gone (LuaFileAccess.cpp).
  static void ConfineFileAccess(lua_State* L);

 private:
  static int Searcher(lua_State* L);
  static int Load(lua_State* L);
  static int LoadString(lua_State* L);
  static int LoadFile(lua_State* L);
  static int DoFile(lua_State* L);
  static int SetLocal(lua_State* L);
  static int SetUpvalue(lua_State* L);
};

}  // namespace engine
