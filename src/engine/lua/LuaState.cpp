/*
 * Owns one Lua state and carries calls and values between C++ and its scripts. The constructor
 * opens the state behind a counting allocator and parks a traceback handler at the bottom of the
 * main stack; script text then passes LoadChunk and PCall, and a failure ends up in the caller's
 * LuaError or, without one, in the log. ToValue and PushValue translate between stack slots and
 * LuaValue. Closing takes two steps: Dispose marks the state dead at once, but while calls are
 * still in progress the real close waits until ReleasePending finds the depth back at zero.
 */
#include "engine/lua/LuaState.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <exception>
#include <mutex>

#include "engine/log/Log.h"
#include "engine/lua/LuaConv.h"
#include "engine/lua/LuaLibs.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaRegistry.h"
#include "engine/lua/LuaStateCore.h"
#include "engine/lua/LuaTimers.h"
#include "engine/threading/MainThreadQueue.h"

namespace engine {
namespace {

// Incremented before use, so the first state gets 1. PushValue compares generations to tell a
// reference of this state from one of another state.
std::atomic<uint64_t> gGeneration{0};

// Mode "v" makes the values weak: an entry does not keep its object alive, and the collector drops
// the entry along with it. The result is a registry reference, and the stack is left as it was.
int NewWeakTable(lua_State* L) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// The type is tested first because only strings and numbers have text here; a table or nil yields
// "(error object is a table value)" and the like. The explicit length keeps embedded zero bytes.
std::string ErrorText(lua_State* L, int idx) {
  size_t n = 0;
  const char* s = lua_type(L, idx) == LUA_TSTRING || lua_type(L, idx) == LUA_TNUMBER ? lua_tolstring(L, idx, &n)
                                                                                       : nullptr;
  if (s != nullptr) return std::string(s, n);
  return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

// "chunk:12: text" -> "chunk:12: "; empty when the text names no place.
std::string SourceOf(const std::string& message) {
  // Tries each colon in turn, since a chunk name may contain colons itself. In "a:b.lua:7: x" the
  // colon at 1 has no digit after it; the one at 7 is followed by "7: ", so the result is
  // "a:b.lua:7: ".
  for (size_t i = message.find(':'); i != std::string::npos; i = message.find(':', i + 1)) {
    size_t j = i + 1;
    while (j < message.size() && std::isdigit(static_cast<unsigned char>(message[j]))) ++j;
    if (j > i + 1 && j + 1 < message.size() && message[j] == ':' && message[j + 1] == ' ')
      return message.substr(0, j + 2);
  }
  return {};
}

// An error goes to one place only: a caller who passes a LuaError is expected to handle it, and
// nothing is logged then.
void Deliver(LuaError&& e, LuaError* error) {
  if (error != nullptr) {
    *error = std::move(e);
  } else {
    LuaState::Report(e);
  }
}

// For failures found before any Lua code runs, so source and traceback stay empty.
void FailWith(std::string message, LuaError* error) {
  LuaError e;
  e.failed = true;
  e.message = std::move(message);
  Deliver(std::move(e), error);
}

}  // namespace

// An early return leaves a usable but dead object: L_ stays null, alive() is false, and lookups
// answer with empty values. The core, registry and timers are made before the first such return,
// so generation() and the registry work even then.
LuaState::LuaState(std::string name) : name_(std::move(name)) {
  if (!MainThread::IsSet()) MainThread::Set();
  core_ = std::make_shared<lua_detail::StateCore>();
  core_->generation = ++gGeneration;
  registry_ = std::make_unique<LuaRegistry>();
  timers_ = std::make_unique<LuaTimers>();
  if (!CheckThread()) {
    core_->alive = false;
    return;
  }
  lua_State* L = luaL_newstate();
  if (L == nullptr) {
    Log::Error("Lua: cannot create the state '" + name_ + "'");
    core_->alive = false;
    return;
  }
  L_ = L;
  core_->L = L;
  core_->owner = this;
  // The owner rides on the allocator's user pointer, which no script can reach (the registry can be, through
  // the debug library).
  host_ = std::make_unique<lua_detail::HostAllocator>();
  host_->allocate = lua_getallocf(L, &host_->allocatorData);
  host_->owner = this;
  // Blocks made before the wrap are freed through it: count them.
  host_->used = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 +
                static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
  // Limit, owner and count must be in place before lua_setallocf, because the next allocation
  // already reads them. The libraries are opened after it, so their memory counts towards the
  // limit.
  host_->limit = kDefaultHeapLimit;
  lua_setallocf(L, &lua_detail::HostAllocator::Allocate, host_.get());
  LuaLibs::OpenSafe(L);
  lua_pushcfunction(L, &LuaState::TracebackHandler);
  // The address identifies the handler in RestoreHandlerSlot. The registry reference taken next
  // keeps this very closure alive, so the address cannot pass to another object.
  handler_ = lua_topointer(L, -1);
  handlerRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  // The two accessors are created once and fetched by reference, so IndexTop and AssignTop need no
  // new closure per access.
  lua_pushcfunction(L, &LuaState::ProtectedGet);
  getRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, &LuaState::ProtectedSet);
  setRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  objectCacheRef_ = NewWeakTable(L);
  userCacheRef_ = NewWeakTable(L);
  // The traceback handler lives at the bottom of the main thread's stack for the life of the state, so
  // calls made from C++ at the top level need not push one.
  lua_settop(L, 0);
  PushHandler(L);
}

// Does nothing while running_ is set, as the stack then belongs to a call in progress. Otherwise
// the handler is pushed and moved down to its slot, which shifts anything left on the stack up by
// one. True only when a repair was made.
bool LuaState::RestoreHandlerSlot() {
  if (L_ == nullptr || running_ != nullptr || lua_topointer(L_, kHandlerSlot) == handler_) return false;
  Log::Warning("Lua: the main stack lost its traceback handler (something cleared the stack); restored");
  PushHandler(L_);
  lua_insert(L_, kHandlerSlot);
  return true;
}

LuaState::~LuaState() {
  // After a completed Dispose L_ is already null, so the state is not closed twice.
  if (L_ != nullptr) {
    core_->alive = false;
    Close();
  }
}

uint64_t LuaState::generation() const { return core_->generation; }

// Both tests matter: between Dispose and a postponed Close, L_ is still set although the state
// must no longer be used.
bool LuaState::alive() const { return L_ != nullptr && core_->alive.load(std::memory_order_acquire); }

void LuaState::Dispose() {
  if (L_ == nullptr || !CheckThread()) return;
  {
    // The same mutex guards the swap in ReleasePending. The queued references can be dropped
    // without luaL_unref, since closing the state frees its whole registry.
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->alive = false;
    core_->pendingReleases.clear();
  }
  // Closing now would free the stack under the calls still running on it.
  if (depth_ > 0) {
    closePending_ = true;
    return;
  }
  Close();
}

void LuaState::Close() {
  closePending_ = false;
  timers_->Clear();
  lua_State* L = L_;
  // The pointers are cleared before lua_close because that call runs the remaining __gc
  // finalizers: From then answers null, and native code reached from them finds no live state.
  // host_ has to stay, as lua_close frees its blocks through Allocate.
  L_ = nullptr;
  running_ = nullptr;
  core_->L = nullptr;
  core_->owner = nullptr;
  lua_close(L);
  host_->owner = nullptr;
}

void LuaState::ResetRegistry() {
  // Once installed, the state's C functions hold raw pointers to this registry's bindings, so it
  // can be replaced only before Install.
  if (!registry_->installed()) registry_ = std::make_unique<LuaRegistry>();
}

lua_State* LuaState::L() const {
  if (!CheckThread()) return nullptr;
  return alive() ? L_ : nullptr;
}

void LuaState::SetLoader(Loader loader) {
  if (!CheckThread()) return;
  loader_ = std::move(loader);
}

// The constant false lets a thread check log and refuse in one expression.
bool LuaState::RefuseThread() {
  Log::Error("Can't access lua in bg thread");
  return false;
}

bool LuaState::LearnMainThread() {
  const bool current = MainThread::IsCurrent();
  // Remembered only once a main thread has been set; a 0 stored earlier would outlast a later
  // MainThread::Set.
  if (MainThread::IsSet()) tMainThread_ = current ? 1 : 0;
  return current;
}

void LuaState::Report(const LuaError& error) { Log::Write(LogType::Warning, error.message, error.traceback); }

void* lua_detail::HostAllocator::Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
  auto* host = static_cast<HostAllocator*>(data);
  // Only growth is limited, since Lua relies on shrinking and freeing to succeed. With limit 100
  // and used 90, growing a block from 10 to 30 needs 20 where 10 are left and is refused; growing
  // it to 20 passes. The min makes the room zero, not a huge wrapped number, when the limit was
  // lowered below current use.
  if (newSize > oldSize && newSize - oldSize > host->limit - std::min(host->used, host->limit)) [[unlikely]]
    return nullptr;
  void* out = host->allocate(host->allocatorData, block, oldSize, newSize);
  // A free returns null yet must be counted, hence the newSize test. A failed growth leaves the
  // old block in place, so the count stays too. Growing 10 to 20 at used 90 gives 90 - 10 + 20 =
  // 100.
  if (out != nullptr || newSize == 0)
    host->used = host->used - std::min(host->used, block != nullptr ? oldSize : 0) + newSize;
  return out;
}

// A limit below current use frees nothing; it refuses further growth until enough memory has been
// released.
void LuaState::SetHeapLimit(size_t bytes) {
  if (host_ != nullptr) host_->limit = bytes;
}

size_t LuaState::HeapBytes() const { return host_ != nullptr ? host_->used : 0; }

LuaState* LuaState::From(lua_State* L) {
  void* data = nullptr;
  // The allocator's address proves that the data pointer is a HostAllocator; another host's state
  // would carry something else there. Coroutines share the allocator with their main state, so any
  // of their threads works as L.
  if (lua_getallocf(L, &data) != &lua_detail::HostAllocator::Allocate || data == nullptr) return nullptr;
  LuaState* state = static_cast<const lua_detail::HostAllocator*>(data)->owner;
  return state != nullptr && state->alive() ? state : nullptr;
}

// Leaves exactly one value on the stack: the compiled function on true, the error message on
// false.
bool LuaState::LoadChunk(lua_State* L, const char* data, size_t size, const char* chunkName) {
  // The byte order mark is looked past so that a binary chunk behind it is recognised as well.
  // Mode "t" makes the loader itself insist on text.
  const size_t skip = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  if (size > skip && data[skip] == '\x1B') {
    lua_pushfstring(L, "cannot load '%s': precompiled chunks are not allowed, only text", chunkName);
    return false;
  }
  return luaL_loadbufferx(L, data, size, chunkName, "t") == 0;
}

bool LuaState::DoBuffer(std::span<const uint8_t> bytes, std::string_view chunkName, LuaValue* result,
                        LuaError* error) {
  // Outputs are reset before the first check, so a failed run cannot leave an earlier result or
  // error behind.
  if (error != nullptr) *error = LuaError{};
  if (result != nullptr) *result = LuaValue();
  if (!CheckThread()) return false;
  const std::string name(chunkName);
  if (!alive()) {
    FailWith("cannot run '" + name + "': the Lua state '" + name_ + "' is disposed", error);
    return false;
  }
  Scope scope(*this);
  lua_State* L = running();
  const int top = lua_gettop(L);
  lua_checkstack(L, 4);
  if (!LoadChunk(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), name.c_str())) {
    // A syntax error never went through PCall, so the traceback handler did not run and the error
    // is put together here without a traceback.
    LuaError e;
    e.failed = true;
    e.message = ErrorText(L, -1);
    e.source = SourceOf(e.message);
    lua_settop(L, top);
    Deliver(std::move(e), error);
    return false;
  }
  if (!PCall(L, 0, 1, error)) {
    lua_settop(L, top);
    return false;
  }
  if (result != nullptr) *result = ToValue(L, -1);
  lua_settop(L, top);
  return true;
}

bool LuaState::DoString(std::string_view text, std::string_view chunkName, LuaValue* result, LuaError* error) {
  return DoBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), chunkName,
                  result, error);
}

bool LuaState::PCall(lua_State* L, int nargs, int nresults, LuaError* error) {
  if (HasFixedHandler(L)) return PCallAt(L, kHandlerSlot, nargs, nresults, error);
  // With top 5 and 2 arguments the function sits at 3; the handler is inserted there and pushes
  // the function to 4. Taking slot 3 out afterwards moves the results back to where the caller
  // expects them.
  const int fn = lua_gettop(L) - nargs;
  PushHandler(L);
  lua_insert(L, fn);
  const bool ok = PCallAt(L, fn, nargs, nresults, error);
  lua_remove(L, fn);
  return ok;
}

// Swaps the `values` entries of the refused call for a message, the stack shape that
// ReportFailedCall expects. The stored traceback is cleared so that one from an earlier error is
// not reported with it.
void LuaState::RefuseNestedCall(lua_State* L, int values) {
  lua_pop(L, values);
  lastTraceback_.clear();
  lua_pushstring(L, ("script calls nest deeper than " + std::to_string(kMaxCallNesting) +
                     " levels (native code calling the script again and again?); this call is refused")
                        .c_str());
}

bool LuaState::ReportFailedCall(lua_State* L, LuaError* error) {
  LuaError e;
  e.failed = true;
  e.message = ErrorText(L, -1);
  e.source = SourceOf(e.message);
  // TracebackHandler left this text while the failing frames still existed. The clear after the
  // move gives the string a defined, empty state for the next error.
  e.traceback = std::move(lastTraceback_);
  lastTraceback_.clear();
  lua_pop(L, 1);
  Deliver(std::move(e), error);
  return false;
}

// Runs at the point of the error, before the stack unwinds, which is the only time a traceback can
// be taken. The message is returned without it; the traceback travels separately in
// lastTraceback_.
int LuaState::TracebackHandler(lua_State* L) {
  lua_settop(L, 1);
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
      lua_replace(L, 1);
    } else {
      // Also drops the result of a __tostring that returned something other than a string.
      lua_settop(L, 1);
      lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
      lua_replace(L, 1);
    }
  }
  // Level 1 leaves this handler itself out of the trace.
  luaL_traceback(L, L, nullptr, 1);
  if (LuaState* state = From(L)) {
    size_t n = 0;
    const char* text = lua_tolstring(L, -1, &n);
    state->lastTraceback_.assign(text, n);
  }
  lua_settop(L, 1);
  return 1;
}

// Called through PCall with table and key, because __index may run script code that raises an
// error.
int LuaState::ProtectedGet(lua_State* L) {
  lua_settop(L, 2);
  lua_gettable(L, 1);
  return 1;
}

int LuaState::ProtectedSet(lua_State* L) {
  lua_settop(L, 3);
  lua_settable(L, 1);
  return 0;
}

// Replaces the key on top with its value. A table without a metatable is read raw, which skips the
// protected call; an error in the other path is logged and reads as nil. `t` must not be relative
// to the top, since values are pushed before it is used.
void LuaState::IndexTop(lua_State* L, int t) {
  if (!lua_getmetatable(L, t)) {
    lua_rawget(L, t);
    return;
  }
  lua_pop(L, 1);
  lua_rawgeti(L, LUA_REGISTRYINDEX, getRef_);
  lua_pushvalue(L, t);
  lua_pushvalue(L, -3);
  if (PCall(L, 2, 1, nullptr)) {
    lua_remove(L, -2);
  } else {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

bool LuaState::AssignTop(lua_State* L, int t) {
  if (!lua_getmetatable(L, t)) {
    lua_rawset(L, t);
    return true;
  }
  lua_pop(L, 1);
  lua_rawgeti(L, LUA_REGISTRYINDEX, setRef_);
  // Turns key, value, setter into setter, table, key, value: the first insert puts the setter
  // below the pair, the second slips the table in behind it. Key and value are consumed either
  // way.
  lua_insert(L, -3);
  lua_pushvalue(L, t);
  lua_insert(L, -3);
  return PCall(L, 3, 0, nullptr);
}

// Pushes exactly one value, nil on failure, so callers may ignore the result and read the top. For
// "A.B" it replaces the globals table by A, then A by B. Raw reads keep metamethods from running;
// an empty part, as in "A..B", fails.
bool LuaState::PushPath(lua_State* L, std::string_view name) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  while (true) {
    const size_t dot = name.find('.', start);
    const std::string_view part = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
    if (!lua_istable(L, -1) || part.empty()) {
      lua_pop(L, 1);
      lua_pushnil(L);
      return false;
    }
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return !lua_isnil(L, -1);
}

LuaFunction LuaState::GetFunction(std::string_view name) {
  if (!CheckThread() || !alive()) return {};
  Scope scope(*this);
  lua_State* L = running();
  const int top = lua_gettop(L);
  lua_checkstack(L, 4);
  LuaFunction f;
  // A table with a __call metamethod is not a function to lua_isfunction and gives an empty
  // result.
  if (PushPath(L, name) && lua_isfunction(L, -1)) f = LuaFunction(LuaRef::FromStack(*this, L, -1));
  lua_settop(L, top);
  return f;
}

LuaTable LuaState::GetTable(std::string_view name) {
  if (!CheckThread() || !alive()) return {};
  Scope scope(*this);
  lua_State* L = running();
  const int top = lua_gettop(L);
  lua_checkstack(L, 4);
  LuaTable t;
  if (PushPath(L, name) && lua_istable(L, -1)) t = LuaTable(LuaRef::FromStack(*this, L, -1));
  lua_settop(L, top);
  return t;
}

LuaValue LuaState::GetGlobal(std::string_view name) {
  if (!CheckThread() || !alive()) return {};
  Scope scope(*this);
  lua_State* L = running();
  const int top = lua_gettop(L);
  lua_checkstack(L, 4);
  PushPath(L, name);
  LuaValue v = ToValue(L, -1);
  lua_settop(L, top);
  return v;
}

bool LuaState::SetGlobal(std::string_view name, const LuaValue& value) {
  if (!CheckThread() || !alive() || name.empty()) return false;
  Scope scope(*this);
  lua_State* L = running();
  const int top = lua_gettop(L);
  lua_checkstack(L, 6);
  // Split at the last dot: "A.B.C" looks up "A.B" and sets "C" in it. Missing parent tables are
  // not created; the call then returns false.
  const size_t dot = name.rfind('.');
  bool ok = true;
  if (dot == std::string_view::npos) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  } else {
    ok = PushPath(L, name.substr(0, dot)) && lua_istable(L, -1);
  }
  if (ok) {
    const std::string_view last = dot == std::string_view::npos ? name : name.substr(dot + 1);
    lua_pushlstring(L, last.data(), last.size());
    PushValue(L, value);
    lua_rawset(L, -3);
  }
  lua_settop(L, top);
  return ok;
}

LuaTable LuaState::NewTable() {
  if (!CheckThread() || !alive()) return {};
  lua_State* L = running();
  lua_newtable(L);
  // The reference has to be taken before the pop, after which nothing else would keep the new
  // table from the collector.
  LuaTable t(LuaRef::FromStack(*this, L, -1));
  lua_pop(L, 1);
  return t;
}

size_t LuaState::ReleasePending() {
  if (!CheckThread()) return 0;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // The buffer is empty here, so the swap empties the queue and hands its storage over for
    // reuse. The lock is held only for that; the Lua calls happen outside it.
    releaseBuffer_.swap(core_->pendingReleases);
  }
  const size_t n = releaseBuffer_.size();
  // For a disposed state the ids are simply dropped, though still counted in the result.
  if (alive()) {
    lua_State* L = running();
    for (int r : releaseBuffer_) luaL_unref(L, LUA_REGISTRYINDEX, r);
  }
  releaseBuffer_.clear();
  if (closePending_ && depth_ == 0) {
    Close();
  } else if (alive()) {
    RestoreHandlerSlot();
  }
  return n;
}

// Returns 1 with the chunk or a reason on top, or -1 with an error message. A reason starts with a
// newline and tab because require joins such strings into its "module not found" text and goes on
// to its next loader.
int LuaState::RunLoader(lua_State* L) {
  const char* module = lua_tostring(L, 1);
  if (module == nullptr) {
    lua_pushliteral(L, "\n\tno module name given");
    return 1;
  }
  if (!loader_) {
    lua_pushfstring(L, "\n\tno script loader for '%s'", module);
    return 1;
  }
  std::optional<std::vector<uint8_t>> bytes;
  // A std::exception from the loader becomes a message here instead of unwinding through Lua's
  // frames.
  try {
    bytes = loader_(module);
  } catch (const std::exception& e) {
    lua_pushfstring(L, "error loading module '%s': %s", module, e.what());
    return -1;
  }
  if (!bytes) {
    lua_pushfstring(L, "\n\tno script '%s' in the script store", module);
    return 1;
  }
  if (!LoadChunk(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), module)) {
    // The new message copies the old one, which can then be removed from beneath it.
    lua_pushfstring(L, "error loading module '%s':\n\t%s", module, lua_tostring(L, -1));
    lua_remove(L, -2);
    return -1;
  }
  return 1;
}

void LuaState::PushValue(lua_State* L, const LuaValue& value) {
  const LuaValue::Storage& v = value.storage();
  // Pushes one value in every case. The numbers are positions in LuaValue::Storage, so reordering
  // its alternatives means changing this switch too.
  switch (v.index()) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, std::get<bool>(v) ? 1 : 0); break;
    case 2: lua_pushnumber(L, std::get<double>(v)); break;
    case 3: {
      const std::string& s = std::get<std::string>(v);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case 4: {
      const LuaRef& r = std::get<LuaRef>(v);
      if (r.generation() == generation()) {
        r.Push(L);
      } else {
        lua_pushnil(L);  // a value of another state cannot cross
      }
      break;
    }
    case 5:
      LuaObjects::PushEngineObject(L, *this, std::get<Ref<Object>>(v).get(),
                                   registry_->ClassIndexOfType(LuaTypeId<Object>()));
      break;
    case 6: {
      const LuaUserObject& u = std::get<LuaUserObject>(v);
      // The C++ type is known only at run time here, so the class is found by type_index; an
      // unbound type crosses as nil.
      const int cls = registry_->ClassIndexOf(u.type);
      if (u.ptr == nullptr || cls < 0) {
        lua_pushnil(L);
      } else {
        LuaObjects::PushUserObject(L, *this, u.ptr, u.ptr.get(), cls, u.ptr.get());
      }
      break;
    }
    case 7: LuaConv<Vector2>::Push(L, *this, std::get<Vector2>(v)); break;
    case 8: LuaConv<Vector3>::Push(L, *this, std::get<Vector3>(v)); break;
    case 9: LuaConv<Vector4>::Push(L, *this, std::get<Vector4>(v)); break;
    case 10: LuaConv<Quaternion>::Push(L, *this, std::get<Quaternion>(v)); break;
    case 11: LuaConv<Color>::Push(L, *this, std::get<Color>(v)); break;
    default: LuaConv<Rect>::Push(L, *this, std::get<Rect>(v)); break;
  }
}

LuaValue LuaState::ToValue(lua_State* L, int idx) {
  // Made absolute because the metatable lookup below pushes values, which would shift a relative
  // index.
  idx = LuaConvSupport::AbsIndex(L, idx);
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL: return {};
    case LUA_TBOOLEAN: return LuaValue(lua_toboolean(L, idx) != 0);
    case LUA_TNUMBER: return LuaValue(static_cast<double>(lua_tonumber(L, idx)));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return LuaValue(std::string(s, n));
    }
    case LUA_TTABLE: {
      int cls = -1;
      if (registry_->valueTypesRef() != LUA_NOREF && lua_getmetatable(L, idx)) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, registry_->valueTypesRef());
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        if (lua_isnumber(L, -1)) cls = static_cast<int>(lua_tointeger(L, -1));
        // Takes off the metatable, the value-types table and the lookup result. A table whose
        // metatable is not listed keeps cls at -1 and is passed by reference, as is a bound value
        // type other than the six tested.
        lua_pop(L, 3);
      }
      if (cls >= 0) {
        const int typeId = registry_->at(static_cast<size_t>(cls)).typeId;
        if (typeId == LuaTypeId<Vector2>()) return LuaValue(LuaConv<Vector2>::Read(L, idx));
        if (typeId == LuaTypeId<Vector3>()) return LuaValue(LuaConv<Vector3>::Read(L, idx));
        if (typeId == LuaTypeId<Vector4>()) return LuaValue(LuaConv<Vector4>::Read(L, idx));
        if (typeId == LuaTypeId<Quaternion>()) return LuaValue(LuaConv<Quaternion>::Read(L, idx));
        if (typeId == LuaTypeId<Color>()) return LuaValue(LuaConv<Color>::Read(L, idx));
        if (typeId == LuaTypeId<Rect>()) return LuaValue(LuaConv<Rect>::Read(L, idx));
      }
      return LuaValue(LuaRef::FromStack(*this, L, idx));
    }
    case LUA_TUSERDATA: {
      if (const LuaEngineBox* box = LuaObjects::ToEngineBox(L, idx)) {
        return LuaValue(Ref<Object>(ObjectRegistry::Resolve(box->handle)));
      }
      if (const LuaUserBox* box = LuaObjects::ToUserBox(L, idx)) {
        // The shared_ptr shares ownership with the box's owner but points at box->ptr, so the
        // object stays alive even after Lua collects the userdata.
        return LuaValue(LuaUserObject{std::shared_ptr<void>(box->owner, box->ptr),
                                      registry_->at(static_cast<size_t>(box->header.classIndex)).type});
      }
      return LuaValue(LuaRef::FromStack(*this, L, idx));
    }
    default: return LuaValue(LuaRef::FromStack(*this, L, idx));
  }
}

}  // namespace engine
