/*
 * Keeps one process-wide list of binder functions, each tagged with its set, behind a mutex. Add
 * and Remove match entries by function pointer, while Get filters by set and keeps the order of
 * adding.
 */
#include "engine/lua/LuaBindings.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct Entry {
  LuaBindingSet set;
  LuaBindings::Binder binder;
};

std::mutex& ListMutex() {
  static std::mutex m;
  return m;
}

std::vector<Entry>& List() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

void LuaBindings::Add(LuaBindingSet set, Binder binder) {
  if (binder == nullptr) return;
  std::lock_guard<std::mutex> lock(ListMutex());
  auto& list = List();
  // The set is not compared: a binder listed under one set stays there when added again under
  // another.
  if (std::none_of(list.begin(), list.end(), [binder](const Entry& e) { return e.binder == binder; }))
    list.push_back(Entry{set, binder});
}

void LuaBindings::Remove(Binder binder) {
  std::lock_guard<std::mutex> lock(ListMutex());
  std::erase_if(List(), [binder](const Entry& e) { return e.binder == binder; });
}

// Returns a copy, so callers can run the binders without holding the lock.
std::vector<LuaBindings::Binder> LuaBindings::Get(LuaBindingSet set) {
  std::lock_guard<std::mutex> lock(ListMutex());
  std::vector<Binder> out;
  for (const Entry& e : List())
    if (e.set == set) out.push_back(e.binder);
  return out;
}

}  // namespace engine
