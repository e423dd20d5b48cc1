#pragma once
// One Lua state (LuaJIT, Lua 5.1 API): safe libraries, text-only chunks, the loader hook, calls from C++
// with errors caught, and the main-thread guard. Every entry point refuses other threads with the log line
// "Can't access lua in bg thread" and answers a neutral value.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaTable.h"
#include "engine/lua/LuaValue.h"

namespace engine {

class LuaRegistry;
class LuaTimers;
namespace lua_detail {
struct StateCore;
struct HostAllocator;
}

class LuaState {
 public:
  // Creates the state with the standard libraries opened and made safe (see LuaLibs).
  explicit LuaState(std::string name = "main");
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  const std::string& name() const { return name_; }
  uint64_t generation() const;
  bool disposed() const { return L_ == nullptr; }
  // False from the moment Dispose is called.
  bool alive() const;
  // Closes the state; every reference to it becomes inert. Inside a call into Lua the close waits until
  // the outermost call has returned (references are inert at once).
  void Dispose();

  // The raw state for lua_pushstring / lua_setglobal / lua_gc; null once disposed or off the main thread.
  // Leave its stack as found: the bottom slot holds the traceback handler (kHandlerSlot).
  lua_State* L() const;

  // Module name in, script bytes out; `require` consults it after package.preload.
  using Loader = std::function<std::optional<std::vector<uint8_t>>(std::string_view module)>;
  void SetLoader(Loader loader);
  bool hasLoader() const { return static_cast<bool>(loader_); }

  // Runs the bytes as a text chunk named chunkName. True on success; `result` receives the first result.
  // A precompiled chunk is refused. Failures are reported in `error`, or logged as a warning without it.
  bool DoBuffer(std::span<const uint8_t> bytes, std::string_view chunkName, LuaValue* result = nullptr,
                LuaError* error = nullptr);
  bool DoString(std::string_view text, std::string_view chunkName, LuaValue* result = nullptr,
                LuaError* error = nullptr);

  // Global lookups; a dotted name walks tables ("Game.OnLogin"). Empty references when missing.
  LuaFunction GetFunction(std::string_view name);
  LuaTable GetTable(std::string_view name);
  LuaValue GetGlobal(std::string_view name);
  bool SetGlobal(std::string_view name, const LuaValue& value);
  LuaTable NewTable();

  // Releases the references dropped on other threads; the server calls it once per frame.
  size_t ReleasePending();

  LuaTimers& timers() { return *timers_; }
  // Drops every registration while the classes are not installed yet.
  void ResetRegistry();
  LuaRegistry& registry() { return *registry_; }
  const LuaRegistry& registry() const { return *registry_; }

  // --- for the binding layer ---

  // Keeps the state open while C++ works with it: a Dispose meanwhile closes it when the outermost scope ends.
  class Scope {
   public:
    explicit Scope(LuaState& state) : state_(state) { ++state_.depth_; }
    ~Scope() {
      if (--state_.depth_ == 0 && state_.closePending_) state_.Close();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    LuaState& state_;
  };

  // The thread C++ should push onto: the coroutine running the present native call, else the main thread.
  lua_State* running() const { return running_ != nullptr ? running_ : L_; }
  void PushValue(lua_State* L, const LuaValue& value);
  LuaValue ToValue(lua_State* L, int idx);
  // Calls the function below the nargs arguments on top of L with a traceback handler. On success leaves
  // nresults values; on failure leaves nothing and reports (or logs) the error.
  bool PCall(lua_State* L, int nargs, int nresults, LuaError* error);
  // The same with the handler pushed by PushHandler below the function (at index `handler`), or at the
  // fixed slot when HasFixedHandler(L): the fast form.
  void PushHandler(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, handlerRef_); }
  bool PCallAt(lua_State* L, int handler, int nargs, int nresults, LuaError* error) {
    if (!EnterScriptCall(L, nargs + 1)) [[unlikely]] return ReportFailedCall(L, error);
    const int status = lua_pcall(L, nargs, nresults, handler);
    LeaveScriptCall();
    if (status == 0) [[likely]] return true;
    return ReportFailedCall(L, error);
  }
  // Native code that calls a script that calls native code that calls a script... holds C frames at every
  // level, and the interpreter does not count them: past this many script calls under way at once a call
  // fails like a script that raised, long before the thread's stack runs out.
  static constexpr int kMaxCallNesting = 200;
  // The most a state's heap may hold; an allocation past it fails as "not enough memory" in the script.
  static constexpr size_t kDefaultHeapLimit = size_t{1} << 30;
  void SetHeapLimit(size_t bytes);
  size_t HeapBytes() const;
  // Counts a script call about to start. Past the cap: replaces the `values` on top (the function and its
  // arguments) by the refusal, as a failed call leaves its error, and answers false (no LeaveScriptCall then).
  bool EnterScriptCall(lua_State* L, int values) {
    if (callNesting_ < kMaxCallNesting) [[likely]] {
      ++callNesting_;
      return true;
    }
    RefuseNestedCall(L, values);
    return false;
  }
  void LeaveScriptCall() { --callNesting_; }
  // The main thread's stack keeps the traceback handler at this index from the state's creation on.
  static constexpr int kHandlerSlot = 1;
  // True when a call on L can use the handler at kHandlerSlot: L is the main thread, no native call is
  // running (so stack indices count from the stack's bottom) and the slot still holds the handler (top-level
  // code may have cleared the stack; then the slow form pushes one). The slot is compared by identity with the
  // one handler closure, which the registry keeps alive, so no value a script can make passes; that reads the slot
  // alone, where asking for its C function would follow the closure to its code.
  bool HasFixedHandler(lua_State* L) const {
    return L == L_ && running_ == nullptr && lua_topointer(L, kHandlerSlot) == handler_;
  }
  // The failure half of PCallAt: takes the error off the stack and reports it (in `error`, or logged); false.
  bool ReportFailedCall(lua_State* L, LuaError* error);
  void RefuseNestedCall(lua_State* L, int values);
  // Puts the handler back at its slot when top-level code cleared the stack (logged); the server runs it
  // once a frame.
  bool RestoreHandlerSlot();
  // With a table at index t and a key on top: replaces the key by t[key]. Metamethods run protected; a
  // lookup that raises is logged and gives nil.
  void IndexTop(lua_State* L, int t);
  // With a table at index t and a key and a value on top: t[key] = value, popping both; false when it raised.
  bool AssignTop(lua_State* L, int t);
  // Loads a text chunk; on success the function is on top, on failure the message is and false is answered.
  static bool LoadChunk(lua_State* L, const char* data, size_t size, const char* chunkName);
  // The state that owns L (any of its threads), or null.
  static LuaState* From(lua_State* L);
  // Logs a script error as a warning, with its traceback.
  static void Report(const LuaError& error);
  // True on the main thread; elsewhere logs "Can't access lua in bg thread".
  static bool CheckThread() { return OnMainThread() || RefuseThread(); }
  // The main-thread test, remembered per thread once the main thread is known (it is marked once, at start).
  static bool OnMainThread() {
    if (tMainThread_ < 0) return LearnMainThread();
    return tMainThread_ == 1;
  }
  const std::shared_ptr<lua_detail::StateCore>& core() const { return core_; }

  // Marks L as the thread running a native call (and counts the call); EndNative restores the previous one.
  lua_State* BeginNative(lua_State* L) {
    lua_State* previous = running_;
    running_ = L;
    ++depth_;
    return previous;
  }
  void EndNative(lua_State* previous) {
    --depth_;
    running_ = previous;
  }

  // Registry slots of the layer's own tables.
  int objectCacheRef() const { return objectCacheRef_; }
  int userCacheRef() const { return userCacheRef_; }

 private:
  friend class LuaRegistry;
  friend class LuaLibs;
  friend class LuaRef;

  void Close();
  static bool RefuseThread();
  static bool LearnMainThread();
  static inline thread_local int8_t tMainThread_ = -1;
  int RunLoader(lua_State* L);  // the searcher's work; see LuaLibs
  static int TracebackHandler(lua_State* L);
  static int ProtectedGet(lua_State* L);
  static int ProtectedSet(lua_State* L);
  bool PushPath(lua_State* L, std::string_view name);

  std::string name_;
  lua_State* L_ = nullptr;
  lua_State* running_ = nullptr;
  std::shared_ptr<lua_detail::StateCore> core_;
  std::unique_ptr<lua_detail::HostAllocator> host_;  // outlives the state it allocates for
  std::unique_ptr<LuaRegistry> registry_;
  std::unique_ptr<LuaTimers> timers_;
  Loader loader_;
  int depth_ = 0;
  int callNesting_ = 0;  // script calls under way from native code, see kMaxCallNesting
  bool closePending_ = false;
  int handlerRef_ = -2;
  const void* handler_ = nullptr;  // the traceback handler's closure (registry handlerRef_, stack kHandlerSlot)
  int objectCacheRef_ = -2;
  int userCacheRef_ = -2;
  int getRef_ = -2;
  int setRef_ = -2;
  std::string lastTraceback_;
  std::vector<int> releaseBuffer_;  // reused so an idle frame allocates nothing

  friend class LuaTable;
  friend class LuaFunction;
};

}  // namespace engine
