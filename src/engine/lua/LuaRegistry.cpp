/*
 * Collects the classes, functions and constants that C++ offers to Lua, installs them in one
 * state, serves script calls and describes the bindings as text. Registration fills classes_ and
 * globals_; Install then links base classes, creates the class tables and metatables, and fills
 * them once they exist. Bound functions reach Lua through PushBinding, either as a C function tied
 * to a process-wide slot or as a closure over the binding record, and overloaded names go through
 * Dispatch. A native function reports failure as a negative result with its message on the stack,
 * which Entry turns into a Lua error. Lua holds plain pointers to the records, so the registry has
 * to outlive the state. Registration has to be finished before Install, because classes added
 * later are discarded.
 */
#include "engine/lua/LuaRegistry.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "engine/log/Log.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaState.h"

namespace engine {
namespace {

// Ids start at 0, which leaves -1 free to mean "no C++ type" in baseTypeId and in the lookup
// tables.
std::atomic<int> gNextTypeId{0};

// The leading '=' makes Lua show the rest of the name as it stands. It stays part of
// lua_Debug::source, so AddWhere can compare the whole string.
constexpr const char* kHelperChunk = "=[lua binding]";

// Builds the metamethods of bound classes. Instances look up methods, then getters; unknown members of an
// instance read as nil and refuse assignment; class tables take new entries (scripts may extend them).
constexpr const char kHelpers[] = R"lua(
local error, rawset, tostring = error, rawset, tostring
local H = {}
function H.index(methods, getters)
  return function(self, k)
    local m = methods[k]
    if m ~= nil then return m end
    local g = getters[k]
    if g ~= nil then return g(self) end
    return nil
  end
end
function H.newindex(setters, getters, name)
  return function(self, k, v)
    local s = setters[k]
    if s ~= nil then s(self, v) return end
    if getters[k] ~= nil then error(name .. "." .. tostring(k) .. " is read-only", 2) end
    error(name .. " has no member '" .. tostring(k) .. "'", 2)
  end
end
function H.staticindex(getters)
  return function(t, k)
    local g = getters[k]
    if g ~= nil then return g() end
    return nil
  end
end
function H.staticnewindex(setters, getters, name)
  return function(t, k, v)
    local s = setters[k]
    if s ~= nil then s(v) return end
    if getters[k] ~= nil then error(name .. "." .. tostring(k) .. " is read-only", 2) end
    rawset(t, k, v)
  end
end
function H.call(cls)
  return function(_, ...) return cls.New(...) end
end
return H
)lua";

constexpr const char kLuaMemberPrelude[] =
    "local cls, mt, meta = ...\n"
    "local setmetatable, getmetatable, rawget, rawset, type, error, tostring, select ="
    " setmetatable, getmetatable, rawget, rawset, type, error, tostring, select\n"
    "local sqrt, abs, min, max, floor, ceil, sin, cos, acos, atan2, huge, pi ="
    " math.sqrt, math.abs, math.min, math.max, math.floor, math.ceil, math.sin, math.cos, math.acos, math.atan2,"
    " math.huge, math.pi\n"
    "return ";

// Prepends "chunk:line: " of the script that made the failing call; frames of the helper chunk are skipped.
// Plain C API only: it runs right before lua_error.
void AddWhere(lua_State* L) {
  // Expects the error message on top of the stack and replaces it with the prefixed one. Level 0
  // is the running C function, so the search starts with its caller at level 1; a setter called
  // through H.newindex finds the helper there and the script at level 2. A C caller has no current
  // line, and the message then stays without a prefix.
  lua_Debug ar;
  for (int level = 1; level <= 3 && lua_getstack(L, level, &ar); ++level) {
    if (lua_getinfo(L, "Sl", &ar) == 0) break;
    if (std::strcmp(ar.source, kHelperChunk) == 0) continue;
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      lua_insert(L, -2);
      lua_concat(L, 2);
    }
    break;
  }
}

// Reads a constant that is not plain: target holds the LuaValue that InstallClass copied from the
// member, and each read pushes it anew.
int FieldInvoke(lua_State* L, const LuaBinding& b) {
  b.state->PushValue(L, *static_cast<const LuaValue*>(b.target.get()));
  return 1;
}

// These types cannot be changed in place by a script, so the value itself can sit in the class
// table. Other types go through a getter that runs FieldInvoke.
bool IsPlainField(const LuaValue& v) {
  const auto t = v.type();
  return t == LuaValue::Type::Nil || t == LuaValue::Type::Boolean || t == LuaValue::Type::Number ||
         t == LuaValue::Type::String;
}

const char* KindName(LuaClassKind kind) {
  switch (kind) {
    case LuaClassKind::EngineObject: return "engine object";
    case LuaClassKind::UserObject: return "client object";
    case LuaClassKind::Value: return "value type";
    case LuaClassKind::Static: return "static class";
    case LuaClassKind::Enum: return "enum";
  }
  return "";
}

// Leaves the table at the dotted path on the stack, creating missing tables; nil when a part is taken.
bool PushNamespace(lua_State* L, const std::string& path, bool create) {
  // Exactly one value is left on the stack either way. Each round replaces the current table with
  // its child: for "A.B" the globals table gives way to A, and A to B. Raw access keeps
  // metamethods of script tables from running.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  while (start <= path.size()) {
    const size_t dot = path.find('.', start);
    const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    if (lua_isnil(L, -1) && create) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      // The stack is parent, new table, key, new table, so -4 is the parent and one copy of the
      // new table remains on top for the next round.
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
      return false;
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return true;
}

}  // namespace

int NextLuaTypeId() { return gNextTypeId.fetch_add(1); }

namespace {

// Limits print as integers when they are whole.
std::string LimitNumber(double d) {
  // 100000000 prints as "100000000", where %g would give "1e+08". Below 1e15 the text has at most
  // 15 digits and a sign, which fits the buffer; infinities and NaN fail the test and take the %g
  // branch.
  char buffer[32];
  if (d == std::trunc(d) && std::fabs(d) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", d);
  } else {
    std::snprintf(buffer, sizeof buffer, "%g", d);
  }
  return buffer;
}

// A length limit with max 16 reads "of at most 16 items" for a type name ending in "[]" and "of at
// most 16 bytes" for others. Other limits read as a range, such as "0..1".
std::string LimitText(const LuaLimit& limit, const std::string& type) {
  if (limit.kind == LuaLimit::Kind::Length)
    return "of at most " + LimitNumber(limit.max) + (type.ends_with("[]") ? " items" : " bytes");
  return LimitNumber(limit.min) + ".." + LimitNumber(limit.max);
}

std::string CapText(const LuaBinding& b) { return b.cap.empty() ? std::string() : " — " + b.cap; }

}  // namespace

// Parameters count from 1, as limit.param does; a number outside the list gives "?". The text has
// to begin with the bare type name, because DescribeClass cuts that name off to get at the limits.
std::string LuaBinding::ParamText(const LuaRegistry& registry, size_t param) const {
  const std::string type = param >= 1 && param <= params.size() ? params[param - 1](registry) : std::string("?");
  std::string s = type;
  for (const LuaLimit& limit : limits)
    if (static_cast<size_t>(limit.param) == param) s += " " + LimitText(limit, type);
  return s;
}

// Gives text like "(number 0..1, string) -> boolean"; without a result type the arrow is left out.
std::string LuaBinding::Signature(const LuaRegistry& registry) const {
  std::string s = "(";
  for (size_t i = 1; i <= params.size(); ++i) {
    if (i > 1) s += ", ";
    s += ParamText(registry, i);
  }
  s += ")";
  if (result != nullptr) s += " -> " + result(registry);
  return s;
}

// Name and kind have to match together, so a method and a function of the same name are separate
// members.
LuaMember* LuaClass::FindMember(std::string_view memberName, LuaMemberKind kind) {
  for (LuaMember& m : members)
    if (m.kind == kind && m.name == memberName) return &m;
  return nullptr;
}

// The globals live outside classes_, so Find and the class loops do not see them. Install and
// Describe handle them separately.
LuaRegistry::LuaRegistry() {
  globals_ = std::make_unique<LuaClass>();
  globals_->name = "_G";
  globals_->kind = LuaClassKind::Static;
}

namespace {

// Entry slots: C functions that find their record in a table of the host's instead of an upvalue, since
// reading an upvalue is a call into Lua that costs about a sixth of a short native call. A slot is held by
// its record's registry until the registry goes, which is after its state closed, so no script can reach a
// slot once it is given to another record. Main thread only, like every Lua call.
constexpr size_t kEntrySlots = 4096;
const LuaBinding* gEntrySlots[kEntrySlots] = {};
std::vector<int> gFreeEntrySlots;
// Slots below this number have been handed out at least once. Those given back wait in
// gFreeEntrySlots, which is used up first.
size_t gNextEntrySlot = 0;

// Each slot number gets a function of its own, so the slot is known at compile time and no upvalue
// is needed. The result of run goes straight back to Lua: unlike Entry, this neither brackets the
// call with BeginNative and EndNative nor looks for a negative result.
template <size_t I>
int SlotEntry(lua_State* L) {
  const LuaBinding* b = gEntrySlots[I];
  return b->run(L, *b);
}

template <size_t... I>
constexpr std::array<lua_CFunction, sizeof...(I)> MakeSlotEntries(std::index_sequence<I...>) {
  return {&SlotEntry<I>...};
}
// Entry i of this table reads gEntrySlots[i], so a slot number selects both the C function and its
// record.
constexpr std::array<lua_CFunction, kEntrySlots> kSlotEntries = MakeSlotEntries(std::make_index_sequence<kEntrySlots>{});

// Returns -1 when no slot is left, and PushBinding then falls back to a closure. The address of b
// is kept, so the record must stay where it is while the slot is held.
int ClaimEntrySlot(const LuaBinding& b) {
  int slot = -1;
  if (!gFreeEntrySlots.empty()) {
    slot = gFreeEntrySlots.back();
    gFreeEntrySlots.pop_back();
  } else if (gNextEntrySlot < kEntrySlots) {
    slot = static_cast<int>(gNextEntrySlot++);
  }
  if (slot >= 0) gEntrySlots[slot] = &b;
  return slot;
}

}  // namespace

// Gives the slots back for the next registry. The list holds one entry per claimed slot, since a
// binding claims just once.
LuaRegistry::~LuaRegistry() {
  for (int slot : entrySlots_) {
    gEntrySlots[slot] = nullptr;
    gFreeEntrySlots.push_back(slot);
  }
}

// A refused class is still created and returned, marked discarded, so the caller has something to
// add members to and later steps skip it. It takes a place in classes_ as well, which keeps index
// equal to the position. The classes are held by pointer, so a returned reference survives growth
// of the vector.
LuaClass& LuaRegistry::AddClass(std::string name, LuaClassKind kind, int typeId, std::type_index type, int baseTypeId) {
  auto c = std::make_unique<LuaClass>();
  c->name = std::move(name);
  c->kind = kind;
  c->set = currentSet_;
  c->index = static_cast<int>(classes_.size());
  c->typeId = typeId;
  c->type = type;
  c->baseTypeId = baseTypeId;
  if (installed_) {
    Log::Error("Lua: class '" + c->name + "' registered after the classes were installed; ignored");
    c->discarded = true;
  } else if (c->name.empty() || Find(c->name) != nullptr) {
    Log::Error("Lua: class '" + c->name + "' is registered twice (or has no name); the second is ignored");
    c->discarded = true;
  } else if (typeId >= 0 && ClassIndexOfType(typeId) >= 0) {
    Log::Error("Lua: the C++ type of '" + c->name + "' is already bound as '" +
               classes_[static_cast<size_t>(ClassIndexOfType(typeId))]->name + "'; ignored");
    c->discarded = true;
  } else if (typeId >= 0) {
    // Gaps are filled with -1 for "not bound": when type id 5 comes first, the table grows to six
    // entries and the first five stay -1.
    if (typeToClass_.size() <= static_cast<size_t>(typeId)) typeToClass_.resize(static_cast<size_t>(typeId) + 1, -1);
    typeToClass_[static_cast<size_t>(typeId)] = c->index;
    byType_[type] = c->index;
  }
  classes_.push_back(std::move(c));
  return *classes_.back();
}

// When the type is not bound or installation is over, the caller gets a nameless discarded class,
// so its additions go nowhere instead of changing a real class.
LuaClass& LuaRegistry::ClassToExtend(int typeId, const char* cppName) {
  const int ci = ClassIndexOfType(typeId);
  if (ci >= 0 && !installed_) return *classes_[static_cast<size_t>(ci)];
  Log::Error(std::string("Lua: cannot add members to ") + cppName +
             (ci < 0 ? ": the type is not bound" : ": the classes were installed already") + "; ignored");
  auto c = std::make_unique<LuaClass>();
  c->set = currentSet_;
  c->index = static_cast<int>(classes_.size());
  c->discarded = true;
  classes_.push_back(std::move(c));
  return *classes_.back();
}

LuaStaticBuilder LuaRegistry::BindStatic(std::string name) {
  // With type id -1 neither type table is touched, so typeid(void) is a filler that many static
  // classes can share.
  return LuaStaticBuilder(*this, AddClass(std::move(name), LuaClassKind::Static, -1, typeid(void), -1));
}

// Discarded classes are passed over, so a refused duplicate cannot hide the class that first took
// the name.
const LuaClass* LuaRegistry::Find(std::string_view name) const {
  for (const auto& c : classes_)
    if (!c->discarded && c->name == name) return c.get();
  return nullptr;
}

// The map can itself hold -1, remembered by ClassForObject for a type without a bound ancestor, so
// both ways of finding nothing look the same to the caller.
int LuaRegistry::ClassIndexOf(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? -1 : it->second;
}

// An exact match on the dynamic type ends the search at once. Otherwise each bound class that the
// object is an instance of competes by depth: with matches at depths 0 and 2, the one at depth 2
// wins.
int LuaRegistry::ClassForObject(const Object& object) {
  const std::type_index type = typeid(object);
  auto it = byType_.find(type);
  if (it != byType_.end()) return it->second;
  // An unbound subclass: the deepest bound engine class it belongs to, remembered for its type.
  int best = -1;
  for (const auto& c : classes_) {
    if (c->discarded || c->isInstance == nullptr || !c->isInstance(&object)) continue;
    if (best < 0 || c->depth > classes_[static_cast<size_t>(best)]->depth) best = c->index;
  }
  // Before installation a later registration could still bind this type, and the depths may not be
  // computed yet, so the answer is kept only afterwards. A result of -1 is kept too, which saves
  // repeating the search.
  if (installed_) byType_[type] = best;
  return best;
}

std::string LuaRegistry::NameOfType(int typeId) const {
  const int ci = ClassIndexOfType(typeId);
  return ci >= 0 ? classes_[static_cast<size_t>(ci)]->name : "?";
}

// Rebuilds the links from nothing on each call, so Describe can run it before or after Install. A
// base that is not bound is logged, and the class goes on as a root.
void LuaRegistry::Resolve() {
  for (auto& c : classes_) {
    c->baseIndex = -1;
    if (c->discarded || c->baseTypeId < 0) continue;
    c->baseIndex = ClassIndexOfType(c->baseTypeId);
    if (c->baseIndex < 0) Log::Error("Lua: the base class of '" + c->name + "' is not bound; bound without it");
  }
  // Ancestry from the root down; classes are registered base first or not, so walk each chain.
  for (auto& c : classes_) {
    c->ancestry.clear();
    for (int k = c->index; k >= 0; k = classes_[static_cast<size_t>(k)]->baseIndex) {
      // Stops when a class turns up a second time, since a loop in the base links would otherwise
      // never end.
      if (std::find(c->ancestry.begin(), c->ancestry.end(), k) != c->ancestry.end()) break;
      c->ancestry.push_back(k);
    }
    // If class 2 derives from 1 and 1 from 0, the walk collects 2, 1, 0 and the reversal gives 0,
    // 1, 2, with depth 2. A class without a base has only itself and depth 0.
    std::reverse(c->ancestry.begin(), c->ancestry.end());
    c->depth = static_cast<int>(c->ancestry.size()) - 1;
  }
}

// Pushes one function value for b. A slot needs both run and state, so callers set state first.
// The slot is remembered in the binding, so a method inherited by several classes is pushed again
// without claiming another.
void LuaRegistry::PushBinding(lua_State* L, const LuaBinding& b) {
  if (b.run != nullptr && b.slot < 0 && b.state != nullptr) {
    b.slot = ClaimEntrySlot(b);
    if (b.slot >= 0) b.state->registry().entrySlots_.push_back(b.slot);
  }
  if (b.slot >= 0) {
    lua_pushcfunction(L, kSlotEntries[static_cast<size_t>(b.slot)]);
    return;
  }
  // Without a slot the record travels as upvalue 1, which is where Entry looks for it.
  lua_pushlightuserdata(L, const_cast<LuaBinding*>(&b));
  lua_pushcclosure(L, b.entry != nullptr ? b.entry : &LuaRegistry::Entry, 1);
}

// Succeeds at most once per registry. If the helper chunk fails, installed_ stays false and the
// call can be repeated; if a single class or member fails, the rest is still installed and the
// result is false.
bool LuaRegistry::Install(LuaState& state) {
  if (installed_) {
    Log::Warning("Lua: the classes are installed already");
    return false;
  }
  lua_State* L = state.L();
  if (L == nullptr) return false;
  LuaState::Scope scope(state);
  Resolve();
  const int top = lua_gettop(L);
  // Ten slots stay in use while a class is filled, three set up here and seven in InstallClass,
  // and temporary values go on top of them.
  lua_checkstack(L, 32);
  bool ok = true;

  // The size leaves out the terminating zero of the array. Whichever of the two calls fails, its
  // error message is on top of the stack.
  if (!LuaState::LoadChunk(L, kHelpers, sizeof kHelpers - 1, kHelperChunk) || lua_pcall(L, 0, 1, 0) != 0) {
    Log::Error(std::string("Lua: binding helpers failed: ") + lua_tostring(L, -1));
    lua_settop(L, top);
    return false;
  }
  const int helpers = lua_gettop(L);
  // Maps the metatable of each value type to its class index. luaL_ref pops the copy it stores, so
  // the table itself stays on the stack to be filled below.
  lua_newtable(L);
  lua_pushvalue(L, -1);
  valueTypesRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  const int valueTypes = lua_gettop(L);
  lua_newtable(L);  // class name -> instances' metatable, for members written in Lua
  const int meta = lua_gettop(L);

  // First the tables of every class, so that members may refer to any class.
  for (auto& cp : classes_) {
    LuaClass& c = *cp;
    if (c.discarded) continue;
    const bool instances = c.kind == LuaClassKind::EngineObject || c.kind == LuaClassKind::UserObject ||
                           c.kind == LuaClassKind::Value;
    // "A.B.C" splits at the last dot into namespace "A.B" and leaf "C"; a name without a dot goes
    // straight into the globals table.
    const size_t dot = c.name.rfind('.');
    if (dot == std::string::npos) {
      lua_pushvalue(L, LUA_GLOBALSINDEX);
    } else if (!PushNamespace(L, c.name.substr(0, dot), true)) {
      Log::Error("Lua: cannot bind '" + c.name + "': its namespace is taken by another value");
      lua_pop(L, 1);
      c.discarded = true;
      ok = false;
      continue;
    }
    const std::string leaf = dot == std::string::npos ? c.name : c.name.substr(dot + 1);
    lua_newtable(L);
    lua_pushlstring(L, leaf.data(), leaf.size());
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    // luaL_ref takes the class table off the stack, and the pop after it removes the namespace.
    c.tableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    if (instances) {
      lua_newtable(L);
      lua_pushlstring(L, c.name.data(), c.name.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, meta);
      if (c.kind == LuaClassKind::Value) {
        lua_pushvalue(L, -1);
        lua_pushinteger(L, c.index);
        lua_rawset(L, valueTypes);
      }
      c.metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
  }

  for (auto& cp : classes_) {
    if (!cp->discarded && !InstallClass(state, L, *cp, helpers, meta)) ok = false;
  }

  // Global functions.
  for (LuaMember& m : globals_->members) {
    // Other member kinds have no meaning without a class and are passed over.
    if (m.kind != LuaMemberKind::Function) continue;
    for (auto& b : m.overloads) b->state = &state;
    const LuaBinding* b = m.overloads.front().get();
    if (m.overloads.size() > 1) {
      m.dispatcher = std::make_unique<LuaBinding>();
      m.dispatcher->invoke = &LuaRegistry::Dispatch;
      m.dispatcher->state = &state;
      m.dispatcher->name = m.name;
      for (auto& o : m.overloads) m.dispatcher->overloads.push_back(o.get());
      b = m.dispatcher.get();
    }
    lua_pushlstring(L, m.name.data(), m.name.size());
    PushBinding(L, *b);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }

  // Drops the working tables. Those still needed live on in the registry or as upvalues of the
  // helper closures.
  lua_settop(L, top);
  installed_ = true;
  return ok;
}

// Fills one class's table and metatable. The working tables keep fixed absolute stack positions,
// so they can be addressed whatever lies above them.
bool LuaRegistry::InstallClass(LuaState& state, lua_State* L, LuaClass& c, int helpers, int meta) {
  const int top = lua_gettop(L);
  bool ok = true;
  const bool instances = c.metatableRef != LUA_NOREF;
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.tableRef);
  const int cls = lua_gettop(L);
  if (instances) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.metatableRef);
  } else {
    // A nil takes the metatable's place in classes without instances, so the positions after it
    // are filled in the same way.
    lua_pushnil(L);
  }
  const int mt = lua_gettop(L);
  lua_newtable(L);
  const int methods = lua_gettop(L);
  lua_newtable(L);
  const int getters = lua_gettop(L);
  lua_newtable(L);
  const int setters = lua_gettop(L);
  lua_newtable(L);
  const int staticGetters = lua_gettop(L);
  lua_newtable(L);
  const int staticSetters = lua_gettop(L);
  bool hasConstructor = false;

  // Sets the state before the binding is pushed, which PushBinding needs to claim a slot. The
  // dispatcher is built once and reused when a derived class installs the same inherited member;
  // it points to overloads that the member goes on owning.
  auto bindingOf = [&](LuaMember& m) -> const LuaBinding* {
    for (auto& b : m.overloads) b->state = &state;
    if (m.overloads.size() == 1) return m.overloads.front().get();
    if (m.dispatcher == nullptr) {
      m.dispatcher = std::make_unique<LuaBinding>();
      m.dispatcher->invoke = &LuaRegistry::Dispatch;
      m.dispatcher->state = &state;
      m.dispatcher->name = m.overloads.front()->name;
      m.dispatcher->method = m.overloads.front()->method;
      for (auto& o : m.overloads) m.dispatcher->overloads.push_back(o.get());
    }
    return m.dispatcher.get();
  };
  // Stores the value on top of the stack under name and pops it. The key is pushed last and moved
  // below the value, the order lua_rawset expects; table must be an absolute index because the
  // stack has grown by then.
  auto set = [&](int table, const std::string& name) {
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_rawset(L, table);
  };

  // Ancestors first, so a class's own members replace inherited ones of the same name.
  for (int k : c.ancestry) {
    LuaClass& owner = *classes_[static_cast<size_t>(k)];
    const bool own = k == c.index;
    for (LuaMember& m : owner.members) {
      switch (m.kind) {
        case LuaMemberKind::Method:
          PushBinding(L, *bindingOf(m));
          set(methods, m.name);
          break;
        case LuaMemberKind::Function:
          PushBinding(L, *bindingOf(m));
          set(cls, m.name);
          break;
        case LuaMemberKind::Constructor:
          // Constructors are not inherited: a derived class would otherwise offer a New that
          // builds its base.
          if (!own) break;
          PushBinding(L, *bindingOf(m));
          set(cls, "New");
          hasConstructor = true;
          break;
        case LuaMemberKind::Property:
          // Getter and setter go into separate tables. A property found only among the getters is
          // what lets the newindex helper answer "is read-only" instead of "has no member".
          if (m.getter) {
            m.getter->state = &state;
            PushBinding(L, *m.getter);
            set(getters, m.name);
          }
          if (m.setter) {
            m.setter->state = &state;
            PushBinding(L, *m.setter);
            set(setters, m.name);
          }
          break;
        case LuaMemberKind::StaticProperty:
          if (m.getter) {
            m.getter->state = &state;
            PushBinding(L, *m.getter);
            set(staticGetters, m.name);
          }
          if (m.setter) {
            m.setter->state = &state;
            PushBinding(L, *m.setter);
            set(staticSetters, m.name);
          }
          break;
        case LuaMemberKind::Field:
          if (IsPlainField(m.value)) {
            state.PushValue(L, m.value);
            set(cls, m.name);
          } else {
            // Values (Vector3.zero) are copied on every read so a script cannot change the constant.
            if (m.getter == nullptr) {
              m.getter = std::make_unique<LuaBinding>();
              m.getter->invoke = &FieldInvoke;
              m.getter->target = std::make_shared<LuaValue>(m.value);
              m.getter->name = owner.name + "." + m.name;
            }
            m.getter->state = &state;
            PushBinding(L, *m.getter);
            set(staticGetters, m.name);
          }
          break;
        case LuaMemberKind::Lua: {
          // Operators are not inherited either; each class's metatable takes only those declared
          // on the class itself.
          if (m.place == LuaPlace::Operator && !own) break;
          const std::string code = std::string(kLuaMemberPrelude) + m.source;
          // Errors raised in the member then name it in their position, for example
          // "[Vector3.Dot]:4:" for the first line of its source.
          const std::string chunk = "=[" + owner.name + "." + m.name + "]";
          if (!LuaState::LoadChunk(L, code.data(), code.size(), chunk.c_str())) {
            Log::Error("Lua: member " + owner.name + "." + m.name + " does not compile: " + lua_tostring(L, -1));
            lua_pop(L, 1);
            ok = false;
            break;
          }
          // The chunk gets the table and metatable of the class that declares the member, even
          // while a derived class is being filled. It is compiled and run again for each class
          // that inherits it, so each has its own function and captured locals.
          lua_rawgeti(L, LUA_REGISTRYINDEX, owner.tableRef);
          if (owner.metatableRef != LUA_NOREF) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, owner.metatableRef);
          } else {
            lua_pushnil(L);
          }
          lua_pushvalue(L, meta);
          // Success and failure both leave one value, the result or the error, so a single pop
          // restores the stack before the next member.
          if (lua_pcall(L, 3, 1, 0) != 0 || !lua_isfunction(L, -1)) {
            Log::Error("Lua: member " + owner.name + "." + m.name + " is not a function: " +
                       (lua_isstring(L, -1) ? lua_tostring(L, -1) : "no function"));
            lua_pop(L, 1);
            ok = false;
            break;
          }
          // A New written in Lua also makes the class callable, but only on the class that
          // declares it. Derived classes still receive New as an ordinary inherited function.
          if (m.place == LuaPlace::Function && m.name == "New" && own) hasConstructor = true;
          switch (m.place) {
            case LuaPlace::Method: set(methods, m.name); break;
            case LuaPlace::Function: set(cls, m.name); break;
            case LuaPlace::Getter: set(getters, m.name); break;
            case LuaPlace::Operator:
              if (instances) {
                set(mt, m.name);
              } else {
                // Without a metatable there is nowhere to put the operator, and the function has
                // to come off to keep the stack balanced.
                lua_pop(L, 1);
              }
              break;
          }
          break;
        }
      }
    }
  }

  // This runs after the members, so the entries set here replace operators of the same name. Value
  // classes get only __index, which leaves __newindex and __tostring to operators written for
  // them.
  if (instances) {
    lua_getfield(L, helpers, "index");
    lua_pushvalue(L, methods);
    lua_pushvalue(L, getters);
    lua_call(L, 2, 1);
    lua_setfield(L, mt, "__index");
    if (c.kind != LuaClassKind::Value) {
      lua_getfield(L, helpers, "newindex");
      lua_pushvalue(L, setters);
      lua_pushvalue(L, getters);
      lua_pushlstring(L, c.name.data(), c.name.size());
      lua_call(L, 3, 1);
      lua_setfield(L, mt, "__newindex");
      lua_pushcfunction(L, &LuaObjects::ToString);
      lua_setfield(L, mt, "__tostring");
    }
    // A user box owns a shared_ptr that has to be released when Lua collects it; an engine box
    // holds just a handle and needs no finalizer.
    if (c.kind == LuaClassKind::UserObject) {
      lua_pushcfunction(L, &LuaObjects::UserGc);
      lua_setfield(L, mt, "__gc");
    }
  }
  // This metatable belongs to the class table itself. Its __index runs only for keys the table
  // lacks, so a function stored in the table hides a static property of the same name.
  lua_createtable(L, 0, 3);
  lua_getfield(L, helpers, "staticindex");
  lua_pushvalue(L, staticGetters);
  lua_call(L, 1, 1);
  lua_setfield(L, -2, "__index");
  lua_getfield(L, helpers, "staticnewindex");
  lua_pushvalue(L, staticSetters);
  lua_pushvalue(L, staticGetters);
  lua_pushlstring(L, c.name.data(), c.name.size());
  lua_call(L, 3, 1);
  lua_setfield(L, -2, "__newindex");
  // Calling the class drops the class argument and forwards the rest, so Vector3(1, 2, 3) runs
  // Vector3.New(1, 2, 3). New is looked up at each call, so a replacement made by a script takes
  // effect.
  if (hasConstructor) {
    lua_getfield(L, helpers, "call");
    lua_pushvalue(L, cls);
    lua_call(L, 1, 1);
    lua_setfield(L, -2, "__call");
  }
  lua_setmetatable(L, cls);
  lua_settop(L, top);
  return ok;
}

// Entry point for bindings without a slot. EndNative has to come before RaiseError, because
// lua_error does not return and the state would be left inside the native call.
int LuaRegistry::Entry(lua_State* L) {
  const auto* b = static_cast<const LuaBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
  LuaState* state = b->state;
  lua_State* previous = state->BeginNative(L);
  const int n = b->invoke(L, *b);
  state->EndNative(previous);
  if (n < 0) RaiseError(L);
  return n;
}

void LuaRegistry::RaiseError(lua_State* L) {
  AddWhere(L);
  lua_error(L);
  std::abort();  // lua_error does not return
}

// The receiver does not count as an argument: obj:F(a, b) puts three values on the stack, so n is
// 2 and the arguments start at 2. An explicit nil counts, so F(nil) looks for one parameter.
int LuaRegistry::Dispatch(lua_State* L, const LuaBinding& d) {
  const int n = lua_gettop(L) - (d.method ? 1 : 0);
  const int first = d.method ? 2 : 1;
  const LuaBinding* pick = nullptr;
  int sameArity = 0;
  for (const LuaBinding* o : d.overloads) {
    if (o->arity != n) continue;
    ++sameArity;
    if (pick == nullptr) pick = o;
  }
  // A lone overload of the right arity is taken without asking accepts. With several, the first in
  // registration order that accepts the arguments wins, so a narrower overload has to be
  // registered before a wider one; if none accepts, the error below follows.
  if (sameArity > 1) {
    pick = nullptr;
    for (const LuaBinding* o : d.overloads) {
      if (o->arity == n && o->accepts(L, first, *d.state)) {
        pick = o;
        break;
      }
    }
  }
  if (pick != nullptr) return pick->invoke(L, *pick);
  std::string message = "no overload of '" + d.name + "' takes (";
  for (int i = first; i <= lua_gettop(L); ++i) {
    if (i > first) message += ", ";
    message += LuaConvSupport::Describe(L, i, *d.state);
  }
  message += "); it takes";
  const LuaRegistry& registry = d.state->registry();
  for (size_t i = 0; i < d.overloads.size(); ++i) message += (i ? " or " : " ") + d.overloads[i]->Signature(registry);
  // Lua copies the text, and returning -1 leaves raising the error to the caller, so message and
  // the other C++ locals are destroyed first.
  lua_pushlstring(L, message.data(), message.size());
  return -1;
}

void LuaRegistry::DescribeClass(const LuaClass& c, LuaBindingSet set, std::vector<std::string>& lines) const {
  // The globals are recognised by address, and their members are listed without a class prefix.
  const bool global = &c == globals_.get();
  const std::string prefix = global ? std::string() : c.name;
  auto qualified = [&](const std::string& member, const char* sep) {
    return prefix.empty() ? member : prefix + sep + member;
  };
  std::vector<std::string> members;
  for (const LuaMember& m : c.members) {
    if (m.set != set) continue;
    switch (m.kind) {
      case LuaMemberKind::Method:
        for (const auto& b : m.overloads)
          members.push_back("- method `" + qualified(m.name, ":") + b->Signature(*this) + "`" + CapText(*b));
        break;
      case LuaMemberKind::Function:
        for (const auto& b : m.overloads)
          members.push_back("- function `" + qualified(m.name, ".") + b->Signature(*this) + "`" + CapText(*b));
        break;
      case LuaMemberKind::Constructor:
        for (const auto& b : m.overloads)
          members.push_back("- constructor `" + qualified("New", ".") + b->Signature(*this) + "`" + CapText(*b));
        break;
      case LuaMemberKind::Property:
      case LuaMemberKind::StaticProperty: {
        const std::string type = m.getter && m.getter->result ? m.getter->result(*this) : "?";
        std::string access = m.setter ? "read-write" : "read-only";
        if (m.setter) {
          // The value's limits, as the setter's one parameter has them.
          const std::string value = m.setter->ParamText(*this, 1);
          const std::string plain = m.setter->params.empty() ? std::string() : m.setter->params[0](*this);
          // Cuts the type and the space after it from the setter's parameter text: "number 0..1"
          // has 11 characters and "number" has 6, so the part from position 7, "0..1", is added
          // after "read-write, ".
          if (value.size() > plain.size()) access += ", " + value.substr(plain.size() + 1);
        }
        members.push_back(std::string(m.kind == LuaMemberKind::Property ? "- property `" : "- static property `") +
                          qualified(m.name, ".") + ": " + type + "` (" + access + ")" +
                          (m.setter ? CapText(*m.setter) : std::string()));
        break;
      }
      case LuaMemberKind::Field: {
        std::string line = "- field `" + qualified(m.name, ".");
        const auto t = m.value.type();
        if (t == LuaValue::Type::String) {
          line += " = \"" + m.value.AsString() + "\"";
        } else if (IsPlainField(m.value)) {
          line += " = " + m.value.ToDisplayString();
        } else {
          line += ": " + (m.valueType ? m.valueType(*this) : std::string("?"));
        }
        members.push_back(line + "`");
        break;
      }
      case LuaMemberKind::Lua:
        switch (m.place) {
          case LuaPlace::Method: members.push_back("- method `" + qualified(m.name, ":") + m.signature + "`"); break;
          case LuaPlace::Function:
            members.push_back("- function `" + qualified(m.name, ".") + m.signature + "`");
            break;
          case LuaPlace::Getter:
            members.push_back("- property `" + qualified(m.name, ".") + ": " + m.signature + "` (read-only)");
            break;
          case LuaPlace::Operator:
            members.push_back("- operator `" + qualified(m.name, " ") + m.signature + "`");
            break;
        }
        break;
    }
  }
  // Each line starts with its kind, so sorting groups the kinds and orders names within them,
  // whatever the order of registration.
  std::sort(members.begin(), members.end());
  if (global) {
    lines.push_back("### Global functions");
  } else {
    std::string header = "### " + c.name;
    if (c.baseIndex >= 0) header += " : " + classes_[static_cast<size_t>(c.baseIndex)]->name;
    // A class of another set appears with the members this set added to it.
    header += std::string(" (") + KindName(c.kind) + (c.set != set ? ", extended" : "") + ")";
    lines.push_back(header);
  }
  lines.push_back("");
  lines.insert(lines.end(), members.begin(), members.end());
  lines.push_back("");
}

// The sets come in a fixed order, and a class extended by another set appears once under each.
std::string LuaRegistry::Describe() const {
  std::string out;
  for (LuaBindingSet set : {LuaBindingSet::Engine, LuaBindingSet::Toolkit, LuaBindingSet::Client}) out += Describe(set);
  return out;
}

std::string LuaRegistry::Describe(LuaBindingSet set) const {
  // The headers name base classes, and Describe can be called before Install has linked them.
  // Resolve changes only the derived fields baseIndex, ancestry and depth.
  const_cast<LuaRegistry*>(this)->Resolve();
  std::vector<const LuaClass*> sorted;
  for (const auto& c : classes_) {
    if (c->discarded) continue;
    // A class is listed if it belongs to the set or if the set added at least one member to it.
    if (c->set == set || std::any_of(c->members.begin(), c->members.end(),
                                     [set](const LuaMember& m) { return m.set == set; }))
      sorted.push_back(c.get());
  }
  // AddClass refuses duplicate names and discarded classes are left out, so the names differ and
  // the order does not depend on registration.
  std::sort(sorted.begin(), sorted.end(), [](const LuaClass* a, const LuaClass* b) { return a->name < b->name; });
  std::vector<std::string> lines;
  bool anyGlobal = false;
  // The section for global functions comes first and is left out when this set adds none.
  for (const LuaMember& m : globals_->members) anyGlobal |= m.set == set;
  if (anyGlobal) DescribeClass(*globals_, set, lines);
  for (const LuaClass* c : sorted) DescribeClass(*c, set, lines);
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace engine
