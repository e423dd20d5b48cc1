#pragma once
// The host of the one main Lua state: starts it, keeps the store of scripts read from Lua bundles, answers
// `require` from that store, pushes the start-up globals, runs script modules and global functions by name
// for client code, and throws the whole state away on a restart. Main thread only.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/AsciiFold.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaSvr.h"
#include "engine/lua/LuaTable.h"
#include "engine/lua/LuaValue.h"

class LuaManager : public engine::LuaSvr {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  // Created on first use with an empty main state named "main" and the loader hook installed.
  static LuaManager& Instance();

  // Starts the main state once: creates it and installs the loader hook when missing, then (when not
  // started yet) binds the classes with the extension libraries; ready when this returns.
  void StartInit();
  // True once the state is started (initState 2).
  bool CanLoad() const { return initState == 2; }
  int GetInitState() const { return initState; }

  // Remembers a string global for the next Initiate; a name given twice before ClearGlobalValues is an
  // error (logged; the first value stays).
  void AddGlobalValue(const std::string& name, const std::string& value);
  void ClearGlobalValues();

  // Pushes the remembered globals in the order they were added, makes a fresh empty script store and reads
  // the queued Lua bundles into it.
  void Initiate();
  // Queues the bundle while there is no store; else reads every entry of it into the store.
  void LoadLuaBundle(const std::string& bundle);
  // Reads the queued bundles in arrival order and empties the queue (nothing while there is no store).
  void LoadLuaBundles();

  // The script's bytes (names ignore ASCII letter case); null, logging "No lua in bundle: ", when missing.
  Bytes GetBytes(std::string_view name) const;
  // Runs the named script anew and answers the table it returns; every call gives a table of its own.
  // The script is compiled once per store entry, so the tables of one script share their functions' code.
  engine::LuaTable Fetch(std::string_view name);
  // Run the bytes as the chunk `chunkName` and answer its first result when it is a table (a function for
  // DoFunction), else none; a chunk that fails logs why.
  engine::LuaTable DoTable(std::span<const uint8_t> bytes, std::string_view chunkName);
  engine::LuaFunction DoFunction(std::span<const uint8_t> bytes, std::string_view chunkName);
  // A global function (dotted names walk tables), or none.
  engine::LuaFunction GetFunction(std::string_view name);
  // Calls a global function by name, dropping its results. Lookups are cached by name, misses included,
  // until DestroyLuaState.
  void CallMyFuntion(const std::string& name, std::span<const engine::LuaValue> args = {});
  void CallMyFuntion(const std::string& name, std::initializer_list<engine::LuaValue> args) {
    CallMyFuntion(name, std::span<const engine::LuaValue>(args.begin(), args.size()));
  }
  // A full collection of the main state.
  void LuaGC();
  // Disposes the state and starts an empty one without loader hook: no store, no queue, no cached
  // functions, initState 0. The remembered globals stay.
  void DestroyLuaState();

  // Read-only views for diagnostics and tests.
  bool HasScriptStore() const { return scripts != nullptr; }
  size_t ScriptCount() const { return scripts != nullptr ? scripts->size() : 0; }
  const std::vector<std::string>& PendingBundles() const { return pendingBundles; }

  // The script key of a bundle entry name: the part after the first "lua2/" and before the last "."; empty
  // when the name has no such part.
  static std::string ScriptKey(std::string_view entryName);

 private:
  LuaManager();
  void InstallLoader();

  using ScriptStore = std::unordered_map<std::string, Bytes, engine::AsciiFoldHash, engine::AsciiFoldEqual>;
  struct ExactHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  int initState = 0;
  std::vector<std::string> pendingBundles;
  std::unique_ptr<ScriptStore> scripts;
  // Insertion order kept beside the lookup; absent until the first AddGlobalValue.
  std::unique_ptr<std::vector<std::pair<std::string, std::string>>> globalValues;
  std::unordered_map<std::string, engine::LuaFunction, ExactHash, std::equal_to<>> functionCache;
  // Compiled scripts by store key; an entry goes when its key is stored again or the store is replaced.
  std::unordered_map<std::string, engine::LuaFunction, engine::AsciiFoldHash, engine::AsciiFoldEqual> chunks;
};
