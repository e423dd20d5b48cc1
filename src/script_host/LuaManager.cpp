/*
 * Keeps the bytes of Lua scripts in a store and runs them on the main state. Bundles requested
 * before Initiate wait in a queue; Initiate makes the store and drains the queue, and from then on
 * a bundle is read at once. Script `require` calls and Fetch take their bytes from that store, and
 * Fetch also keeps compiled chunks, which are dropped when their bytes are replaced.
 * DestroyLuaState empties store, queue and caches, so StartInit and Initiate have to run again
 * after it.
 */
#include "script_host/LuaManager.h"

#include <lua.hpp>

#include <algorithm>
#include <optional>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "foundation/Logger.h"
#include "resources/BundleManager.h"

namespace {

// An empty optional means the chunk did not run to its end, while a script that returns nothing
// still yields a value. DoTable and DoFunction rely on this difference to log only real failures.
std::optional<engine::LuaValue> RunChunk(engine::LuaState* state, std::span<const uint8_t> bytes,
                                         std::string_view chunkName) {
  if (state == nullptr) return std::nullopt;
  engine::LuaValue result;
  engine::LuaError error;
  // "@name": Lua then names the place "name:12:" rather than '[string "name"]:12:'.
  if (!state->DoBuffer(bytes, "@" + std::string(chunkName), &result, &error)) {
    engine::LuaState::Report(error);
    return std::nullopt;
  }
  return result;
}

}  // namespace

LuaManager& LuaManager::Instance() {
  static auto* instance = new LuaManager();  // lives for the run, past static destruction
  return *instance;
}

LuaManager::LuaManager() { InstallLoader(); }

void LuaManager::InstallLoader() {
  engine::LuaState* state = mainState();
  if (state == nullptr) return;
  state->SetLoader([this](std::string_view module) -> std::optional<std::vector<uint8_t>> {
    std::string path(module);
    // Module names use dots where store keys use slashes, so `require "ui.main"` looks up
    // "ui/main".
    std::replace(path.begin(), path.end(), '.', '/');
    Bytes bytes = GetBytes(path);
    if (bytes == nullptr) return std::nullopt;
    return *bytes;
  });
}

void LuaManager::StartInit() {
  if (mainState() == nullptr) CreateMainState();
  // Checked before the early return below, so a state that lacks the hook gets it even when
  // initState is no longer 0.
  if (mainState() != nullptr && !mainState()->hasLoader()) InstallLoader();
  if (initState != 0) return;
  initState = 1;
  Logger::Log("Start init LuaState");
  Start(nullptr,
        [this] {
          initState = 2;
          Logger::Log("Finish init LuaState");
        },
        engine::LuaSvr::kExtensionLibraries);
  // The callback may already have run inside Start and set 2. A 1 with no start under way means
  // the callback will not come.
  if (initState == 1 && !starting()) {
    // Refused (no state, wrong thread): let a later call try again instead of waiting for ever.
    Logger::LogError("LuaState could not be started");
    initState = 0;
  }
}

void LuaManager::AddGlobalValue(const std::string& name, const std::string& value) {
  if (globalValues == nullptr) globalValues = std::make_unique<std::vector<std::pair<std::string, std::string>>>();
  for (const auto& [key, existing] : *globalValues) {
    if (key == name) {
      Logger::LogError("LuaManager global value added twice: " + name);
      return;
    }
  }
  globalValues->emplace_back(name, value);
}

void LuaManager::ClearGlobalValues() {
  if (globalValues != nullptr) globalValues->clear();
}

void LuaManager::Initiate() {
  Logger::Log("LuaManager Initiate");
  engine::LuaState* state = mainState();
  lua_State* L = state != nullptr ? state->L() : nullptr;
  if (globalValues != nullptr && L != nullptr) {
    for (const auto& [name, value] : *globalValues) {
      lua_pushlstring(L, value.data(), value.size());
      lua_setglobal(L, name.c_str());
    }
  }
  // The store must exist before LoadLuaBundles, which does nothing without one. Chunks compiled
  // from the former store go with it, or Fetch would keep running the old code.
  scripts = std::make_unique<ScriptStore>();
  chunks.clear();
  LoadLuaBundles();
}

// Only the last extension is cut: in "assets/lua2/ui/main.txt" the marker is at 7, so the key
// starts at 12, the dot is at 19, and the 7 characters between give "ui/main". A dot before the
// key, as in "a.b/lua2/main", or right at its start, as in "lua2/.txt", gives an empty key.
std::string LuaManager::ScriptKey(std::string_view entryName) {
  constexpr std::string_view kMarker = "lua2/";
  const size_t marker = entryName.find(kMarker);
  if (marker == std::string_view::npos) return {};
  const size_t start = marker + kMarker.size();
  const size_t dot = entryName.rfind('.');
  if (dot == std::string_view::npos || dot <= start) return {};
  return std::string(entryName.substr(start, dot - start));
}

void LuaManager::LoadLuaBundle(const std::string& bundle) {
  if (scripts == nullptr) {
    pendingBundles.push_back(bundle);
    return;
  }
  BundleManager& bundles = BundleManager::Instance();
  std::shared_ptr<engine::AssetBundle> loaded = bundles.LoadBundle(bundle);
  if (loaded == nullptr) {
    Logger::LogError("No lua bundle for " + bundle);
    return;
  }
  for (const std::string& entry : loaded->GetAllAssetNames()) {
    const std::string key = ScriptKey(entry);
    if (key.empty()) {
      Logger::LogWarning("Not a script entry in lua bundle " + bundle + ": " + entry);
      continue;
    }
    std::shared_ptr<engine::TextAsset> text = loaded->LoadAsset<engine::TextAsset>(entry);
    if (text == nullptr) continue;  // the bundle logged why
    // The store gets its own copy, so its entries do not depend on the bundle, which is unloaded
    // after the loop.
    const auto bytes = text->bytes();
    (*scripts)[key] = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    // A later bundle overrides an earlier one's script of the same key; the next Fetch must
    // compile the new bytes.
    chunks.erase(key);
  }
  bundles.UnloadBundle(bundle);
}

void LuaManager::LoadLuaBundles() {
  if (scripts == nullptr) return;  // they stay queued until there is a store
  std::vector<std::string> queued;
  // Looping over a local list keeps the loop valid if the queue grows meanwhile. A bundle that
  // fails to load is not queued again.
  queued.swap(pendingBundles);
  for (const std::string& bundle : queued) LoadLuaBundle(bundle);
}

LuaManager::Bytes LuaManager::GetBytes(std::string_view name) const {
  if (scripts != nullptr) {
    auto it = scripts->find(name);
    if (it != scripts->end()) return it->second;
  }
  Logger::LogError("No lua in bundle: " + std::string(name));
  return nullptr;
}

engine::LuaTable LuaManager::Fetch(std::string_view name) {
  // Held for the whole call, so the bytes outlive a store that the running script replaces.
  Bytes bytes = GetBytes(name);
  if (bytes == nullptr) {
    Logger::LogError("No lua: " + std::string(name));
    return {};
  }
  engine::LuaState* state = mainState();
  // The thread that runs the present native call, when a script asked for the module.
  lua_State* L = state != nullptr && state->L() != nullptr ? state->running() : nullptr;
  if (L == nullptr) return DoTable(*bytes, name);  // logs why
  auto it = chunks.find(name);
  // Keys ignore letter case, so "UI/Main" and "ui/main" share one chunk, and its errors show the
  // spelling used by the fetch that compiled it.
  if (it == chunks.end() || !it->second.valid()) {
    const std::string chunkName = "@" + std::string(name);
    if (!engine::LuaState::LoadChunk(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(),
                                     chunkName.c_str())) {
      engine::LuaError error;
      error.failed = true;
      // On failure the message is on top of the stack, so it is read before the pop.
      error.message = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "cannot compile";
      lua_pop(L, 1);
      engine::LuaState::Report(error);
      Logger::LogError("Failed to do LuaState.DoTable: " + std::string(name));
      return {};
    }
    // The reference is taken while the function is still on the stack; the pop then leaves the
    // stack of the running thread as it was found.
    engine::LuaFunction chunk(engine::LuaRef::FromStack(*state, L, -1));
    lua_pop(L, 1);
    it = chunks.insert_or_assign(std::string(name), std::move(chunk)).first;
  }
  // A copy: the script may fetch other modules, or restart the host, which changes the cache meanwhile.
  const engine::LuaFunction chunk = it->second;
  // Every run starts in the globals: a module that gave its chunk an environment of its own (setfenv)
  // changed the cached function, not what the next fetch should see.
  chunk.Push(L);
  // The stack goes from chunk to chunk and globals; lua_setfenv takes the globals off, and the
  // last pop removes the chunk.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_setfenv(L, -2);
  lua_pop(L, 1);
  engine::LuaError error;
  const engine::LuaValue result = chunk.Call({}, &error);
  if (error.failed) {
    engine::LuaState::Report(error);
    Logger::LogError("Failed to do LuaState.DoTable: " + std::string(name));
    return {};
  }
  return result.AsTable();
}

// Compiles on every call and leaves the chunk cache alone, unlike Fetch.
engine::LuaTable LuaManager::DoTable(std::span<const uint8_t> bytes, std::string_view chunkName) {
  std::optional<engine::LuaValue> result = RunChunk(mainState(), bytes, chunkName);
  if (!result) {
    Logger::LogError("Failed to do LuaState.DoTable: " + std::string(chunkName));
    return {};
  }
  return result->AsTable();
}

engine::LuaFunction LuaManager::DoFunction(std::span<const uint8_t> bytes, std::string_view chunkName) {
  std::optional<engine::LuaValue> result = RunChunk(mainState(), bytes, chunkName);
  if (!result) {
    Logger::LogError("Failed to do LuaState.DoFunction: " + std::string(chunkName));
    return {};
  }
  return result->AsFunction();
}

engine::LuaFunction LuaManager::GetFunction(std::string_view name) {
  engine::LuaState* state = mainState();
  return state != nullptr ? state->GetFunction(name) : engine::LuaFunction();
}

void LuaManager::CallMyFuntion(const std::string& name, std::span<const engine::LuaValue> args) {
  // The cached function is the one found at the first call, so a script that later assigns another
  // function to that global does not change what is called here.
  auto it = functionCache.find(std::string_view(name));
  if (it == functionCache.end()) it = functionCache.emplace(name, GetFunction(name)).first;
  if (it->second.valid()) it->second.Call(args);
}

void LuaManager::LuaGC() {
  engine::LuaState* state = mainState();
  lua_State* L = state != nullptr ? state->L() : nullptr;
  if (L != nullptr) lua_gc(L, LUA_GCCOLLECT, 0);
}

void LuaManager::DestroyLuaState() {
  if (mainState() == nullptr) return;
  DisposeMainState();
  CreateMainState();
  // Without a store, bundles requested from here on are queued until the next Initiate; those
  // already queued are forgotten and must be requested again.
  scripts.reset();
  pendingBundles.clear();
  functionCache.clear();
  chunks.clear();
  // Lets the next StartInit start the new state, where it also installs the loader hook.
  initState = 0;
}
