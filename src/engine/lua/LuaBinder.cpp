/*
 * Stores what the typed builder templates register, as members of one LuaClass. Member finds or
 * makes the slot for a binding, and the templates then note that binding in last_, which AddLimit
 * and AddCap change.
 */
#include "engine/lua/LuaBinder.h"

#include "engine/log/Log.h"

namespace engine::lua_detail {

LuaMember& LuaBuilderBase::Member(const std::string& name, LuaMemberKind kind) {
  // A repeated name of the same kind gets the existing member, so overloads gather in one list and
  // a setter joins its getter.
  if (LuaMember* m = class_->FindMember(name, kind)) return *m;
  LuaMember& m = class_->members.emplace_back();
  m.kind = kind;
  m.name = name;
  m.set = registry_->currentSet();
  return m;
}

void LuaBuilderBase::AddLua(LuaPlace place, std::string name, std::string signature, std::string source) {
  LuaMember& m = class_->members.emplace_back();
  m.kind = LuaMemberKind::Lua;
  m.place = place;
  m.name = std::move(name);
  m.signature = std::move(signature);
  m.source = std::move(source);
  m.set = registry_->currentSet();
}

void LuaBuilderBase::AddLimit(LuaLimit limit) {
  // With two parameters, 1 and 2 pass while 0 and 3 are logged and dropped.
  if (last_ == nullptr || limit.param < 1 || static_cast<size_t>(limit.param) > last_->params.size()) {
    Log::Error("Lua: a limit on parameter " + std::to_string(limit.param) + " of " +
               (last_ != nullptr ? last_->name : class_->name) + ", which has no such parameter; ignored");
    return;
  }
  last_->limits.push_back(limit);
}

void LuaBuilderBase::AddCap(std::string text) {
  if (last_ == nullptr) {
    Log::Error("Lua: a cap for " + class_->name + " before any member; ignored");
    return;
  }
  last_->cap = std::move(text);
}

std::string LuaBuilderBase::Qualified(const std::string& name, bool method) const {
  // Globals have no class prefix in messages.
  if (class_ == &registry_->globals()) return name;
  return class_->name + (method ? ":" : ".") + name;
}

}  // namespace engine::lua_detail
