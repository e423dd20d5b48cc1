#include "engine/lua/LuaMethodRef.h"

namespace engine {

LuaMethodRef::LuaMethodRef(const LuaFunction& function, const LuaTable& self) {
  const lua_detail::RefCell* selfCell = self.cell_.get();
  if (selfCell == nullptr || !self.valid()) return;
  const lua_detail::RefCell* fnCell = function.cell_.get();
  const bool hasFn = fnCell != nullptr && function.valid();
  if (hasFn && fnCell->core != selfCell->core) return;
  // The count is read first: a disposal from here on makes the numbers stale rather than wrongly current.
  epoch_ = selfCell->core->disposals.load(std::memory_order_relaxed);
  selfRef_ = selfCell->ref.load(std::memory_order_relaxed);
  fnRef_ = hasFn ? fnCell->ref.load(std::memory_order_relaxed) : LUA_NOREF;
  if (selfRef_ == LUA_NOREF) return;
  core_ = selfCell->core.get();
}

}  // namespace engine
