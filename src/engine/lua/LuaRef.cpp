#include "engine/lua/LuaRef.h"

#include <lua.hpp>

#include "engine/lua/LuaState.h"
#include "engine/lua/LuaStateCore.h"
#include "engine/threading/MainThreadQueue.h"

namespace engine {
namespace lua_detail {

// The last copy is gone: nobody can read the number any more.
RefCell::~RefCell() { Release(false); }

void RefCell::Release(bool shared) {
  if (core == nullptr) return;
  const int r = ref.exchange(LUA_NOREF, std::memory_order_acq_rel);
  if (r == LUA_NOREF) return;
  // Before the slot can be freed (here, or by the main thread after taking the queue's lock).
  if (shared) core->disposals.fetch_add(1, std::memory_order_relaxed);
  if (r == LUA_REFNIL) return;
  if (MainThread::IsCurrent()) {
    if (core->alive.load(std::memory_order_acquire) && core->owner != nullptr) {
      luaL_unref(core->owner->running(), LUA_REGISTRYINDEX, r);
    }
    return;
  }
  std::lock_guard<std::mutex> lock(core->mutex);
  if (core->alive.load(std::memory_order_acquire)) core->pendingReleases.push_back(r);
}

}  // namespace lua_detail

int LuaRef::ref() const { return valid() ? cell_->ref.load(std::memory_order_relaxed) : LUA_NOREF; }

int LuaRef::luaType() const { return valid() ? cell_->type : LUA_TNIL; }

uint64_t LuaRef::generation() const {
  return cell_ != nullptr && cell_->core != nullptr ? cell_->core->generation : 0;
}

void LuaRef::Dispose() {
  // Off the main thread the slot is queued for release; every copy reads as empty at once. A sole copy
  // leaves no one else holding the number, so raw numbers taken elsewhere stay good.
  if (cell_ != nullptr) cell_->Release(cell_.use_count() > 1);
}

bool operator==(const LuaRef& a, const LuaRef& b) {
  const bool av = a.valid();
  const bool bv = b.valid();
  if (!av || !bv) return av == bv;
  if (a.cell_->core != b.cell_->core) return false;
  if (a.cell_ == b.cell_) return true;
  if (!LuaState::CheckThread()) return false;
  lua_State* L = a.cell_->core->owner->running();
  a.Push(L);
  b.Push(L);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

LuaRef LuaRef::FromStack(LuaState& state, lua_State* L, int idx) {
  const int type = lua_type(L, idx);
  if (type == LUA_TNIL || type == LUA_TNONE) return LuaRef();
  lua_pushvalue(L, idx);
  const int r = luaL_ref(L, LUA_REGISTRYINDEX);
  return LuaRef(std::make_shared<lua_detail::RefCell>(state.core(), r, type));
}

}  // namespace engine
