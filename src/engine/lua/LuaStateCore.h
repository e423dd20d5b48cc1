#pragma once
// Internal: the part of a Lua state that references share, so they can outlive it and become inert.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <lua.hpp>

namespace engine {

class LuaState;

namespace lua_detail {

struct StateCore {
  lua_State* L = nullptr;     // the main thread; null once the state is closed
  LuaState* owner = nullptr;  // null once disposed
  uint64_t generation = 0;    // unique per state for the life of the process
  std::atomic<bool> alive{true};
  // Counts references disposed while other copies still named them (LuaRef::Dispose): raw registry numbers
  // copied out of references held elsewhere stay good while it holds still (see LuaMethodRef).
  std::atomic<uint64_t> disposals{0};

  // Registry references dropped on other threads, released on the main thread once per frame.
  std::mutex mutex;
  std::vector<int> pendingReleases;
};

// The state's allocator, wrapped so that its user pointer also names the owning LuaState: the one place
// LuaState::From reads, out of every script's reach.
struct HostAllocator {
  lua_Alloc allocate = nullptr;  // the allocator the state was made with
  void* allocatorData = nullptr;
  LuaState* owner = nullptr;
  static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize);
};

// One registry reference, shared by every copy of a LuaRef.
struct RefCell {
  std::shared_ptr<StateCore> core;
  std::atomic<int> ref{-2};  // LUA_NOREF once released
  int type = 0;  // Lua type of the referenced value (LUA_TNIL when none)

  RefCell(std::shared_ptr<StateCore> c, int r, int t) : core(std::move(c)), ref(r), type(t) {}
  ~RefCell();
  RefCell(const RefCell&) = delete;
  RefCell& operator=(const RefCell&) = delete;

  // Releases the reference now when on the main thread, else queues it; nothing once the state is gone.
  // `shared`: other copies may still name the cell, so the state's disposal count moves on.
  void Release(bool shared);
};

}  // namespace lua_detail
}  // namespace engine
