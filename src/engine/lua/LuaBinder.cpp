#include "engine/lua/LuaBinder.h"

namespace engine::lua_detail {

LuaMember& LuaBuilderBase::Member(const std::string& name, LuaMemberKind kind) {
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

std::string LuaBuilderBase::Qualified(const std::string& name, bool method) const {
  if (class_ == &registry_->globals()) return name;
  return class_->name + (method ? ":" : ".") + name;
}

}  // namespace engine::lua_detail
