#pragma once
// Objects handed to scripts: engine Objects as userdata holding their handle (a destroyed object reads as
// none), other client objects as userdata holding a shared_ptr. One userdata per object, kept in a
// weak-valued cache, so the same object is the same Lua value and `==` holds.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/core/Object.h"

struct lua_State;

namespace engine {

class LuaState;
class LuaRegistry;

struct LuaBoxHeader {
  uint32_t magic;
  int32_t classIndex;  // class in the state's registry
};
static_assert(sizeof(LuaBoxHeader) == 8, "the header is read as one 64-bit tag");

struct LuaEngineBox {
  LuaBoxHeader header;
  Handle handle;
};

struct LuaUserBox {
  LuaBoxHeader header;
  void* ptr;                    // a pointer of the header's class type
  std::shared_ptr<void> owner;  // keeps the object alive while the script holds it
};

class LuaObjects {
 public:
  static constexpr uint32_t kEngineMagic = 0x56654F62;
  static constexpr uint32_t kUserMagic = 0x56754F62;

  // A box header's magic and class as one word, so the usual test (a box of exactly the class wanted)
  // is one load and one compare.
  static uint64_t TagOf(const LuaBoxHeader& header) {
    uint64_t tag;
    std::memcpy(&tag, &header, sizeof tag);
    return tag;
  }
  static constexpr uint64_t EngineTag(int32_t classIndex) {
    return std::endian::native == std::endian::little
               ? (uint64_t(uint32_t(classIndex)) << 32) | kEngineMagic
               : (uint64_t(kEngineMagic) << 32) | uint32_t(classIndex);
  }

  // The box at idx, or null when the value is something else.
  static LuaEngineBox* ToEngineBox(lua_State* L, int idx);
  static LuaUserBox* ToUserBox(lua_State* L, int idx);
  static const LuaBoxHeader* ToBox(lua_State* L, int idx);

  // Pushes the object's userdata (nil for null or destroyed); its class is that of the object's dynamic
  // type when bound, else staticClass.
  static void PushEngineObject(lua_State* L, LuaState& state, Object* object, int staticClass);
  // Pushes the userdata of a client object: `ptr` is of class `classIndex`; `key` identifies the object.
  static void PushUserObject(lua_State* L, LuaState& state, std::shared_ptr<void> owner, void* ptr, int classIndex,
                             const void* key);
  // The box's object as a pointer of class targetClass (an ancestor of the box's class).
  static void* CastUser(const LuaRegistry& registry, const LuaUserBox& box, int targetClass);

  // True for nil and for an engine object that has been destroyed.
  static bool IsNull(lua_State* L, int idx);

  // __gc of user boxes and __tostring of every box.
  static int UserGc(lua_State* L);
  static int ToString(lua_State* L);
};

}  // namespace engine
