/*
 * Wraps native objects as Lua userdata and turns userdata back into native boxes. An engine object
 * is boxed by its handle, so the box may outlive the object and then counts as null, while a user
 * object's box shares ownership until UserGc drops it. Both push methods look in a cache table
 * held in the registry first, so a cached object comes back as the same userdata, and a push as a
 * more derived class changes that userdata's metatable.
 */
#include "engine/lua/LuaObjects.h"

#include <lua.hpp>

#include <new>
#include <utility>

#include "engine/lua/LuaRegistry.h"
#include "engine/lua/LuaState.h"

namespace engine {
namespace {

// Keys of the user-object cache: the object's address as a number (exact below 2^53).
void PushKey(lua_State* L, const void* key) {
  lua_pushnumber(L, static_cast<lua_Number>(reinterpret_cast<uintptr_t>(key)));
}

// Expects the box's userdata on top of L and leaves it there. The class index and the metatable
// change together, since casts and names go by the index.
void SetClass(lua_State* L, LuaState& state, LuaBoxHeader& header, int cls) {
  header.classIndex = cls;
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.registry().at(static_cast<size_t>(cls)).metatableRef);
  lua_setmetatable(L, -2);
}

}  // namespace

// lua_touserdata is null but for userdata; a light userdata's length is 0, never a box's size.
LuaEngineBox* LuaObjects::ToEngineBox(lua_State* L, int idx) {
  auto* box = static_cast<LuaEngineBox*>(lua_touserdata(L, idx));
  // The size is compared before the magic is read, so a smaller foreign userdata is not read past
  // its end.
  if (box == nullptr || lua_objlen(L, idx) != sizeof(LuaEngineBox)) return nullptr;
  return box->header.magic == kEngineMagic ? box : nullptr;
}

LuaUserBox* LuaObjects::ToUserBox(lua_State* L, int idx) {
  auto* box = static_cast<LuaUserBox*>(lua_touserdata(L, idx));
  if (box == nullptr || lua_objlen(L, idx) != sizeof(LuaUserBox)) return nullptr;
  return box->header.magic == kUserMagic ? box : nullptr;
}

const LuaBoxHeader* LuaObjects::ToBox(lua_State* L, int idx) {
  if (const LuaEngineBox* e = ToEngineBox(L, idx)) return &e->header;
  if (const LuaUserBox* u = ToUserBox(L, idx)) return &u->header;
  return nullptr;
}

void LuaObjects::PushEngineObject(lua_State* L, LuaState& state, Object* object, int staticClass) {
  if (object == nullptr || !object->IsAlive()) {
    lua_pushnil(L);
    return;
  }
  LuaRegistry& registry = state.registry();
  const Handle handle = object->handle();
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.objectCacheRef());
  lua_rawgeti(L, -1, static_cast<int>(handle.index));
  // The cache is keyed by handle index alone. Comparing the whole handle rejects a box left there
  // by another object with the same index; the new box then overwrites that entry.
  if (LuaEngineBox* box = ToEngineBox(L, -1); box != nullptr && box->handle == handle) {
    // A push through a more derived type than the one the object was first seen as refines its class.
    if (staticClass >= 0 && staticClass != box->header.classIndex && registry.IsA(staticClass, box->header.classIndex))
      SetClass(L, state, box->header, staticClass);
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  int cls = registry.ClassForObject(*object);
  // The class registered for the object itself wins; the caller's static class is only the
  // fallback.
  if (cls < 0) cls = staticClass;
  if (cls < 0 || registry.at(static_cast<size_t>(cls)).metatableRef == LUA_NOREF) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  auto* box = static_cast<LuaEngineBox*>(lua_newuserdata(L, sizeof(LuaEngineBox)));
  box->header = LuaBoxHeader{kEngineMagic, cls};
  box->handle = handle;
  SetClass(L, state, box->header, cls);
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, static_cast<int>(handle.index));
  lua_remove(L, -2);
}

// On a cache hit the box keeps the owner it was made with, and the one passed in is released on
// return.
void LuaObjects::PushUserObject(lua_State* L, LuaState& state, std::shared_ptr<void> owner, void* ptr, int classIndex,
                                const void* key) {
  if (owner == nullptr || classIndex < 0 ||
      state.registry().at(static_cast<size_t>(classIndex)).metatableRef == LUA_NOREF) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.userCacheRef());
  PushKey(L, key);
  lua_rawget(L, -2);
  if (LuaUserBox* box = ToUserBox(L, -1)) {
    if (classIndex != box->header.classIndex && state.registry().IsA(classIndex, box->header.classIndex)) {
      // The pointer must change with the class, because CastUser starts its upcasts from the
      // address that belongs to header.classIndex.
      box->ptr = ptr;
      SetClass(L, state, box->header, classIndex);
    }
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  void* memory = lua_newuserdata(L, sizeof(LuaUserBox));
  // Lua hands out raw memory, so the box with its shared_ptr is constructed in place before the
  // metatable is attached.
  auto* box = new (memory) LuaUserBox{LuaBoxHeader{kUserMagic, classIndex}, ptr, std::move(owner)};
  SetClass(L, state, box->header, classIndex);
  PushKey(L, key);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

// Applies each class's upcast on the way to the target: with 5 deriving from 3 and 3 from 1, a
// cast from 5 to 1 runs the upcasts of 5 and 3, not that of 1. For a target that is no ancestor it
// returns the root's pointer, not null, so the relation must be checked beforehand.
void* LuaObjects::CastUser(const LuaRegistry& registry, const LuaUserBox& box, int targetClass) {
  void* p = box.ptr;
  int c = box.header.classIndex;
  while (c >= 0 && c != targetClass) {
    const LuaClass& k = registry.at(static_cast<size_t>(c));
    if (k.upcast != nullptr) p = k.upcast(p);
    c = k.baseIndex;
  }
  return p;
}

bool LuaObjects::IsNull(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return true;
  if (const LuaEngineBox* box = ToEngineBox(L, idx)) return ObjectRegistry::Resolve(box->handle) == nullptr;
  return false;
}

int LuaObjects::UserGc(lua_State* L) {
  if (LuaUserBox* box = ToUserBox(L, 1)) {
    // With the magic cleared, ToUserBox refuses this userdata from now on, so a second call cannot
    // destroy the owner twice.
    box->header.magic = 0;
    box->~LuaUserBox();
  }
  return 0;
}

int LuaObjects::ToString(lua_State* L) {
  const LuaBoxHeader* header = ToBox(L, 1);
  LuaState* state = LuaState::From(L);
  if (header == nullptr || state == nullptr) {
    lua_pushliteral(L, "userdata");
    return 1;
  }
  const char* cls = state->registry().at(static_cast<size_t>(header->classIndex)).name.c_str();
  if (const LuaEngineBox* box = ToEngineBox(L, 1)) {
    const Object* o = ObjectRegistry::Resolve(box->handle);
    if (o == nullptr) {
      lua_pushfstring(L, "%s: null", cls);
    } else {
      lua_pushfstring(L, "%s: %s", cls, o->name().c_str());
    }
  } else {
    // ToBox accepted the value and it is no engine box, so ToUserBox cannot return null here.
    lua_pushfstring(L, "%s: %p", cls, ToUserBox(L, 1)->ptr);
  }
  return 1;
}

}  // namespace engine
