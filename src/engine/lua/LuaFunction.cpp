/*
 * Calls Lua functions from C++ by two paths. Call pushes its arguments as values and makes a
 * protected call on the state's running thread. CallMethod and InvokeMethod gather pointers to
 * their arguments, drop trailing nils and go through CallMethodOn, which hands registry numbers to
 * LuaMethodRef. On both paths an empty reference or a dead state ends in FailGone instead of a
 * call.
 */
#include "engine/lua/LuaFunction.h"

#include <lua.hpp>

#include "engine/lua/LuaMethodRef.h"
#include "engine/lua/LuaState.h"

namespace engine {
namespace {

void FailGone(LuaError* error) {
  LuaError e;
  e.failed = true;
  e.message = "attempt to call a Lua function that is empty or whose state is gone";
  if (error != nullptr) {
    *error = std::move(e);
  } else {
    LuaState::Report(e);
  }
}

}  // namespace

LuaFunction::LuaFunction(const LuaRef& ref) : LuaRef(ref.luaType() == LUA_TFUNCTION ? ref : LuaRef()) {}

LuaValue LuaFunction::Call(std::span<const LuaValue> args, LuaError* error) const {
  if (error != nullptr) *error = LuaError{};
  if (!LuaState::CheckThread()) return {};
  LuaState* s = state();
  if (s == nullptr) {
    FailGone(error);
    return {};
  }
  LuaState::Scope scope(*s);
  lua_State* L = s->running();
  const int top = lua_gettop(L);
  lua_checkstack(L, static_cast<int>(args.size()) + 4);
  const bool fixed = s->HasFixedHandler(L);
  // Without a fixed handler one is pushed below the function, at top + 1: with top 3 and two
  // arguments, the handler is at 4, the function at 5, the arguments at 6 and 7.
  if (!fixed) s->PushHandler(L);
  Push(L);
  for (const LuaValue& a : args) s->PushValue(L, a);
  LuaValue out;
  if (s->PCallAt(L, fixed ? LuaState::kHandlerSlot : top + 1, static_cast<int>(args.size()), 1, error) &&
      lua_type(L, -1) != LUA_TNIL)
    out = s->ToValue(L, -1);
  // Drops the result and any pushed handler, after a failure too, so the result must be converted
  // before this.
  lua_settop(L, top);
  return out;
}

// The method calls client code makes every frame: one read of the reference and its state, then the call by
// registry numbers.
bool LuaFunction::CallMethodOn(const LuaTable& self, const LuaValue* const* args, int nargs, LuaError* error,
                               LuaValue* result) const {
  // Written only after an earlier failure, which spares frequent calls an assignment.
  if (error != nullptr && error->failed) *error = LuaError{};
  if (!LuaState::CheckThread()) return false;
  const lua_detail::RefCell* cell = cell_.get();
  const int fnRef = cell != nullptr ? cell->ref.load(std::memory_order_relaxed) : LUA_NOREF;
  if (fnRef == LUA_NOREF || !cell->core->alive.load(std::memory_order_acquire)) {
    FailGone(error);
    return false;
  }
  // A table of another (or no) state goes in as nil, as any value that cannot cross.
  const lua_detail::RefCell* selfCell = self.cell_.get();
  // A registry number has meaning only within its own state, hence the comparison of cores.
  const int selfRef = selfCell != nullptr && selfCell->core == cell->core ? selfCell->ref.load(std::memory_order_relaxed)
                                                                          : LUA_NOREF;
  return LuaMethodRef::CallRefs(*cell->core->owner, fnRef, selfRef, args, nargs, error, result);
}

namespace {

// Trailing nils are left out: the function reads them as nil all the same.
int CountArgs(const LuaValue* const* args, int n) {
  while (n > 0 && args[n - 1]->storage().index() == 0) --n;
  // Only the tail is cut: (5, nil, 7, nil) gives 3, and the middle nil keeps its place.
  return n;
}

}  // namespace

LuaValue LuaFunction::CallMethod(const LuaTable& self, const LuaValue& a1, const LuaValue& a2, const LuaValue& a3,
                                 const LuaValue& a4, LuaError* error) const {
  const LuaValue* args[] = {&a1, &a2, &a3, &a4};
  LuaValue out;
  CallMethodOn(self, args, CountArgs(args, 4), error, &out);
  return out;
}

bool LuaFunction::InvokeMethod(const LuaTable& self, const LuaValue& a1, const LuaValue& a2, LuaError* error) const {
  const LuaValue* args[] = {&a1, &a2};
  return CallMethodOn(self, args, CountArgs(args, 2), error, nullptr);
}

}  // namespace engine
