#pragma once
// Conversions of bound parameters and results between C++ and Lua, chosen by type at compile time:
// numbers (integers refuse NaN, infinities and values outside their type), bools, strings, string_view, enums, value types, engine objects (T*, T&,
// Ref<T>), client objects (shared_ptr<T>, T*, T&), byte holders (StringBytes) made from Lua strings,
// LuaValue, LuaTable, LuaFunction, std::vector of those, and std::function callbacks made from Lua functions.
//
// Conversions run inside a binding's invoker: a mismatch throws LuaArgError, which the invoker turns into a
// Lua error after its C++ state is gone.
#include <lua.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/log/Log.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTable.h"
#include "engine/lua/LuaValue.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

// A bad argument or result; carries the full message.
class LuaArgError : public std::exception {
 public:
  explicit LuaArgError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Raised by a binding's own check of its arguments, for caps no single limit states: becomes "bad argument
// #n to '<binding>' (<why>)", `param` counted as limits count them (1 = the first after the receiver).
struct LuaArgRefusal {
  int param;
  const char* why;
};
[[noreturn]] inline void LuaRefuse(int param, const char* why) { throw LuaArgRefusal{param, why}; }

struct LuaCallContext {
  lua_State* L;
  LuaState& state;
  const LuaBinding* binding;  // null for callback results
  // While a list's items are read: the list's argument number and the item's, for messages.
  int listArg = 0;
  int listItem = 0;
};

// Shared helpers of the conversions (LuaConv.cpp).
struct LuaConvSupport {
  // "bad argument #2 to 'Transform:SetParent' (Transform expected, got number)"
  [[noreturn]] static void Fail(const LuaCallContext& c, int idx, std::string_view expected);
  [[noreturn]] static void FailDestroyed(const LuaCallContext& c, int idx, std::string_view className);
  // "bad argument #2 to 'MySprite:SetGrids' (number out of range)"; for callback results "bad Lua result (...)".
  [[noreturn]] static void FailRange(const LuaCallContext& c, int idx);
  // Raises (LuaArgError) for the first of the binding's limits that the arguments from stack index `first`
  // on break.
  static void CheckLimits(const LuaCallContext& c, int first);
  // Longest table a parameter of list type takes: a table's length can be claimed by a few keys far apart,
  // so the length alone must not decide what is allocated or walked.
  static constexpr size_t kMaxListLength = size_t{1} << 20;
  // What the value at idx is, for messages: a bound class name or the Lua type name.
  static std::string Describe(lua_State* L, int idx, const LuaState& state);
  static int AbsIndex(lua_State* L, int idx) { return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1; }
  // True when the value at idx is a table whose metatable is the registry slot mtRef.
  static bool HasMetatable(lua_State* L, int idx, int mtRef);
  static int ClassIndex(const LuaState& state, int typeId) { return state.registry().ClassIndexOfType(typeId); }
};

// Value types: the float fields that cross, by name.
template <class T>
struct LuaValueType;

template <>
struct LuaValueType<Vector2> {
  static constexpr int kCount = 2;
  static constexpr const char* kNames[] = {"x", "y"};
  static constexpr float Vector2::*kFields[] = {&Vector2::x, &Vector2::y};
};
template <>
struct LuaValueType<Vector3> {
  static constexpr int kCount = 3;
  static constexpr const char* kNames[] = {"x", "y", "z"};
  static constexpr float Vector3::*kFields[] = {&Vector3::x, &Vector3::y, &Vector3::z};
};
template <>
struct LuaValueType<Vector4> {
  static constexpr int kCount = 4;
  static constexpr const char* kNames[] = {"x", "y", "z", "w"};
  static constexpr float Vector4::*kFields[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
};
template <>
struct LuaValueType<Quaternion> {
  static constexpr int kCount = 4;
  static constexpr const char* kNames[] = {"x", "y", "z", "w"};
  static constexpr float Quaternion::*kFields[] = {&Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w};
};
template <>
struct LuaValueType<Color> {
  static constexpr int kCount = 4;
  static constexpr const char* kNames[] = {"r", "g", "b", "a"};
  static constexpr float Color::*kFields[] = {&Color::r, &Color::g, &Color::b, &Color::a};
};
template <>
struct LuaValueType<Rect> {
  static constexpr int kCount = 4;
  static constexpr const char* kNames[] = {"x", "y", "width", "height"};
  static constexpr float Rect::*kFields[] = {&Rect::x, &Rect::y, &Rect::width, &Rect::height};
};

template <class T>
concept LuaValueLike = requires { LuaValueType<T>::kCount; };

template <class T>
concept LuaByteHolder = requires(const T& t) {
  { t.bytes } -> std::convertible_to<std::shared_ptr<const std::vector<uint8_t>>>;
} && std::constructible_from<T, std::shared_ptr<const std::vector<uint8_t>>>;

template <class T>
struct LuaIsVector : std::false_type {};
template <class E, class A>
struct LuaIsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct LuaIsFunction : std::false_type {};
template <class S>
struct LuaIsFunction<std::function<S>> : std::true_type {};
template <class T>
struct LuaIsShared : std::false_type {};
template <class E>
struct LuaIsShared<std::shared_ptr<E>> : std::true_type {};
template <class T>
struct LuaIsRef : std::false_type {};
template <class E>
struct LuaIsRef<Ref<E>> : std::true_type {};

template <class T>
concept LuaEngineClass = std::is_class_v<T> && std::is_base_of_v<Object, T>;

template <class T>
concept LuaBuiltin = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                     std::is_same_v<T, LuaValue> || std::is_base_of_v<LuaRef, T> || LuaIsVector<T>::value ||
                     LuaIsFunction<T>::value || LuaIsShared<T>::value || LuaIsRef<T>::value || LuaValueLike<T> ||
                     LuaByteHolder<T> || std::is_same_v<T, LuaState>;

// A client class bound as a user object (held by shared_ptr).
template <class T>
concept LuaUserClass = std::is_class_v<T> && !LuaEngineClass<T> && !LuaBuiltin<T>;

template <class T>
concept LuaObjectClass = LuaEngineClass<T> || LuaUserClass<T>;

template <class T>
std::string LuaClassNameOf(const LuaRegistry& r) {
  return r.NameOfType(LuaTypeId<std::remove_cv_t<T>>());
}

// True when d, truncated toward zero, is a value of the integer type T; false for NaN and infinities.
template <class T>
[[gnu::always_inline]] inline bool LuaIntegerFits(double d) {
  static_assert(std::is_integral_v<T>);
  // max + 1 is a power of two, exact in a double for every type.
  constexpr double kAbove = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
  if constexpr (std::is_unsigned_v<T>) {
    return d > -1.0 && d < kAbove;
  } else if constexpr (std::numeric_limits<T>::digits <= 53) {
    return d > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 && d < kAbove;
  } else {
    return d >= static_cast<double>(std::numeric_limits<T>::min()) && d < kAbove;
  }
}

// Numbers to C++ floating types: values beyond the type's range become infinities.
template <class T>
[[gnu::always_inline]] inline T LuaFromNumber(double d) {
  static_assert(std::is_floating_point_v<T>);
  // One compare for every number in range (NaN compares false too); infinities convert as they are.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()) && std::isfinite(d)) [[unlikely]]
    return d > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
  return static_cast<T>(d);
}

template <class T>
struct LuaConv {
  static_assert(sizeof(T) == 0, "this type cannot cross between C++ and Lua");
};

template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct LuaConv<T> {
  static std::string Name(const LuaRegistry&) { return std::is_integral_v<T> ? "integer" : "number"; }
  static bool Is(lua_State* L, int idx, LuaState&) { return lua_type(L, idx) == LUA_TNUMBER; }
  // Numeric strings convert, as in the Lua C API; overload selection (Is) wants real numbers. Integers
  // truncate toward zero; NaN, infinities and values outside the type are refused.
  [[gnu::always_inline]] static T Get(const LuaCallContext& c, int idx) {
    const lua_Number d = lua_tonumber(c.L, idx);
    // 0 is also what a value that is no number gives: only then is it asked again.
    if (d == 0 && !lua_isnumber(c.L, idx)) [[unlikely]] FailExpected(c, idx);
    if constexpr (std::is_integral_v<T>) {
      if (!LuaIntegerFits<T>(d)) [[unlikely]] LuaConvSupport::FailRange(c, idx);
      return static_cast<T>(d);
    } else {
      return LuaFromNumber<T>(d);
    }
  }
  [[noreturn, gnu::noinline, gnu::cold]] static void FailExpected(const LuaCallContext& c, int idx) {
    LuaConvSupport::Fail(c, idx, Name(c.state.registry()));
  }
  static void Push(lua_State* L, LuaState&, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <>
struct LuaConv<bool> {
  static std::string Name(const LuaRegistry&) { return "boolean"; }
  static bool Is(lua_State* L, int idx, LuaState&) {
    const int t = lua_type(L, idx);
    return t == LUA_TBOOLEAN || t == LUA_TNIL;
  }
  static bool Get(const LuaCallContext& c, int idx) {
    const int t = lua_type(c.L, idx);
    if (t != LUA_TBOOLEAN && t != LUA_TNIL) LuaConvSupport::Fail(c, idx, "boolean");
    return lua_toboolean(c.L, idx) != 0;
  }
  static void Push(lua_State* L, LuaState&, bool v) { lua_pushboolean(L, v ? 1 : 0); }
};

template <class E>
  requires std::is_enum_v<E>
struct LuaConv<E> {
  using U = std::underlying_type_t<E>;
  static std::string Name(const LuaRegistry& r) {
    const int ci = r.ClassIndexOfType(LuaTypeId<E>());
    return ci >= 0 ? r.at(ci).name : "integer";
  }
  static bool Is(lua_State* L, int idx, LuaState&) { return lua_type(L, idx) == LUA_TNUMBER; }
  static E Get(const LuaCallContext& c, int idx) {
    int isNumber = 0;
    const lua_Number d = lua_tonumberx(c.L, idx, &isNumber);
    if (!isNumber) LuaConvSupport::Fail(c, idx, Name(c.state.registry()));
    if (!LuaIntegerFits<U>(d)) LuaConvSupport::FailRange(c, idx);
    return static_cast<E>(static_cast<U>(d));
  }
  static void Push(lua_State* L, LuaState&, E v) { lua_pushnumber(L, static_cast<lua_Number>(static_cast<U>(v))); }
};

struct LuaStringConv {
  static std::string Name(const LuaRegistry&) { return "string"; }
  static bool Is(lua_State* L, int idx, LuaState&) {
    const int t = lua_type(L, idx);
    return t == LUA_TSTRING || t == LUA_TNUMBER;
  }
  static std::string_view View(const LuaCallContext& c, int idx) {
    const int t = lua_type(c.L, idx);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) LuaConvSupport::Fail(c, idx, "string");
    size_t n = 0;
    const char* s = lua_tolstring(c.L, idx, &n);
    return std::string_view(s, n);
  }
};

template <>
struct LuaConv<std::string> : LuaStringConv {
  static std::string Get(const LuaCallContext& c, int idx) { return std::string(View(c, idx)); }
  static void Push(lua_State* L, LuaState&, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

// Points into the Lua string, which stays on the stack for the whole call.
template <>
struct LuaConv<std::string_view> : LuaStringConv {
  static std::string_view Get(const LuaCallContext& c, int idx) { return View(c, idx); }
  static void Push(lua_State* L, LuaState&, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct LuaConv<const char*> {
  static std::string Name(const LuaRegistry&) { return "string"; }
  static bool Is(lua_State* L, int idx, LuaState& s) { return lua_isnil(L, idx) || LuaStringConv::Is(L, idx, s); }
  static const char* Get(const LuaCallContext& c, int idx) {
    if (lua_isnil(c.L, idx)) return nullptr;
    return LuaStringConv::View(c, idx).data();
  }
  static void Push(lua_State* L, LuaState&, const char* v) {
    if (v == nullptr) {
      lua_pushnil(L);
    } else {
      lua_pushstring(L, v);
    }
  }
};

template <>
struct LuaConv<LuaValue> {
  static std::string Name(const LuaRegistry&) { return "any"; }
  static bool Is(lua_State*, int, LuaState&) { return true; }
  static LuaValue Get(const LuaCallContext& c, int idx) { return c.state.ToValue(c.L, idx); }
  static void Push(lua_State* L, LuaState& s, const LuaValue& v) { s.PushValue(L, v); }
};

template <>
struct LuaConv<LuaRef> {
  static std::string Name(const LuaRegistry&) { return "any"; }
  static bool Is(lua_State*, int, LuaState&) { return true; }
  static LuaRef Get(const LuaCallContext& c, int idx) {
    if (lua_isnil(c.L, idx)) return LuaRef();
    return LuaRef::FromStack(c.state, c.L, idx);
  }
  static void Push(lua_State* L, LuaState&, const LuaRef& v) { v.Push(L); }
};

template <>
struct LuaConv<LuaTable> {
  static std::string Name(const LuaRegistry&) { return "table"; }
  static bool Is(lua_State* L, int idx, LuaState&) { return lua_istable(L, idx) || lua_isnil(L, idx); }
  static LuaTable Get(const LuaCallContext& c, int idx) {
    if (lua_isnil(c.L, idx)) return LuaTable();
    if (!lua_istable(c.L, idx)) LuaConvSupport::Fail(c, idx, "table");
    return LuaTable(LuaRef::FromStack(c.state, c.L, idx));
  }
  static void Push(lua_State* L, LuaState&, const LuaTable& v) { v.Push(L); }
};

template <>
struct LuaConv<LuaFunction> {
  static std::string Name(const LuaRegistry&) { return "function"; }
  static bool Is(lua_State* L, int idx, LuaState&) { return lua_isfunction(L, idx) || lua_isnil(L, idx); }
  static LuaFunction Get(const LuaCallContext& c, int idx) {
    if (lua_isnil(c.L, idx)) return LuaFunction();
    if (!lua_isfunction(c.L, idx)) LuaConvSupport::Fail(c, idx, "function");
    return LuaFunction(LuaRef::FromStack(c.state, c.L, idx));
  }
  static void Push(lua_State* L, LuaState&, const LuaFunction& v) { v.Push(L); }
};

// Byte holders (StringBytes): a Lua string's bytes, copied once; nil gives a holder without bytes.
template <class T>
  requires LuaByteHolder<T>
struct LuaConv<T> {
  static std::string Name(const LuaRegistry&) { return "bytes"; }
  static bool Is(lua_State* L, int idx, LuaState&) { return lua_type(L, idx) == LUA_TSTRING || lua_isnil(L, idx); }
  static T Get(const LuaCallContext& c, int idx) {
    if (lua_isnil(c.L, idx)) return T(std::shared_ptr<const std::vector<uint8_t>>());
    if (lua_type(c.L, idx) != LUA_TSTRING) LuaConvSupport::Fail(c, idx, "string");
    size_t n = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(lua_tolstring(c.L, idx, &n));
    return T(std::make_shared<const std::vector<uint8_t>>(p, p + n));
  }
  static void Push(lua_State* L, LuaState&, const T& v) {
    const std::shared_ptr<const std::vector<uint8_t>>& bytes = v.bytes;
    if (bytes == nullptr) {
      lua_pushnil(L);
    } else {
      lua_pushlstring(L, reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }
  }
};

template <class T>
  requires LuaValueLike<T>
struct LuaConv<T> {
  using Traits = LuaValueType<T>;
  static std::string Name(const LuaRegistry& r) { return LuaClassNameOf<T>(r); }
  static int MetatableRef(const LuaState& s) {
    const int ci = LuaConvSupport::ClassIndex(s, LuaTypeId<T>());
    return ci >= 0 ? s.registry().at(ci).metatableRef : LUA_NOREF;
  }
  static bool Is(lua_State* L, int idx, LuaState& s) { return LuaConvSupport::HasMetatable(L, idx, MetatableRef(s)); }
  static T Get(const LuaCallContext& c, int idx) {
    idx = LuaConvSupport::AbsIndex(c.L, idx);
    if (!Is(c.L, idx, c.state)) LuaConvSupport::Fail(c, idx, Name(c.state.registry()));
    return Read(c.L, idx);
  }
  static T Read(lua_State* L, int idx) {
    T v{};
    for (int i = 0; i < Traits::kCount; ++i) {
      lua_pushstring(L, Traits::kNames[i]);
      lua_rawget(L, idx);
      v.*Traits::kFields[i] = static_cast<float>(lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
    return v;
  }
  static void Push(lua_State* L, LuaState& s, const T& v) {
    lua_createtable(L, 0, Traits::kCount);
    for (int i = 0; i < Traits::kCount; ++i) {
      lua_pushnumber(L, v.*Traits::kFields[i]);
      lua_setfield(L, -2, Traits::kNames[i]);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, MetatableRef(s));
    if (lua_istable(L, -1)) {
      lua_setmetatable(L, -2);
    } else {
      lua_pop(L, 1);
    }
  }
};

// Engine objects by pointer: nil and destroyed objects give null.
template <class T>
  requires LuaEngineClass<std::remove_const_t<T>>
struct LuaConv<T*> {
  using U = std::remove_const_t<T>;
  static std::string Name(const LuaRegistry& r) { return LuaClassNameOf<U>(r); }
  static bool IsBox(lua_State* L, int idx, LuaState& s) {
    const LuaEngineBox* box = LuaObjects::ToEngineBox(L, idx);
    return box != nullptr && s.registry().IsA(box->header.classIndex, LuaConvSupport::ClassIndex(s, LuaTypeId<U>()));
  }
  static bool Is(lua_State* L, int idx, LuaState& s) { return lua_isnil(L, idx) || IsBox(L, idx, s); }
  // The hot path of every call on an object: the box's pointer and size (the size tells a box from a light
  // or smaller userdata before its tag is read), then magic and class in one load.
  [[gnu::always_inline]] static T* Get(const LuaCallContext& c, int idx) {
    const auto* box = static_cast<const LuaEngineBox*>(lua_touserdata(c.L, idx));
    if (box != nullptr && lua_objlen(c.L, idx) == sizeof(LuaEngineBox)) [[likely]] {
      const int target = LuaConvSupport::ClassIndex(c.state, LuaTypeId<U>());
      const uint64_t tag = LuaObjects::TagOf(box->header);
      if (tag == LuaObjects::EngineTag(target)) [[likely]]
        return static_cast<U*>(ObjectRegistry::Resolve(box->handle));
      if (box->header.magic == LuaObjects::kEngineMagic && c.state.registry().IsA(box->header.classIndex, target))
        return static_cast<U*>(ObjectRegistry::Resolve(box->handle));
    } else if (box == nullptr && lua_type(c.L, idx) == LUA_TNIL) {
      return nullptr;
    }
    FailExpected(c, idx);
  }
  [[noreturn, gnu::noinline, gnu::cold]] static void FailExpected(const LuaCallContext& c, int idx) {
    LuaConvSupport::Fail(c, idx, Name(c.state.registry()));
  }
  static void Push(lua_State* L, LuaState& s, T* v) {
    LuaObjects::PushEngineObject(L, s, const_cast<U*>(v), LuaConvSupport::ClassIndex(s, LuaTypeId<U>()));
  }
};

template <class T>
  requires LuaEngineClass<T>
struct LuaConv<Ref<T>> {
  static std::string Name(const LuaRegistry& r) { return LuaClassNameOf<T>(r); }
  static bool Is(lua_State* L, int idx, LuaState& s) { return LuaConv<T*>::Is(L, idx, s); }
  static Ref<T> Get(const LuaCallContext& c, int idx) { return Ref<T>(LuaConv<T*>::Get(c, idx)); }
  static void Push(lua_State* L, LuaState& s, const Ref<T>& v) { LuaConv<T*>::Push(L, s, v.get()); }
};

// Client objects: the userdata shares ownership with C++.
template <class T>
  requires LuaUserClass<std::remove_const_t<T>>
struct LuaConv<std::shared_ptr<T>> {
  using U = std::remove_const_t<T>;
  static std::string Name(const LuaRegistry& r) { return LuaClassNameOf<U>(r); }
  static LuaUserBox* Box(lua_State* L, int idx, LuaState& s) {
    LuaUserBox* box = LuaObjects::ToUserBox(L, idx);
    if (box == nullptr || !s.registry().IsA(box->header.classIndex, LuaConvSupport::ClassIndex(s, LuaTypeId<U>())))
      return nullptr;
    return box;
  }
  static bool Is(lua_State* L, int idx, LuaState& s) { return lua_isnil(L, idx) || Box(L, idx, s) != nullptr; }
  static U* Pointer(const LuaCallContext& c, int idx) {
    if (lua_isnil(c.L, idx)) return nullptr;
    LuaUserBox* box = Box(c.L, idx, c.state);
    if (box == nullptr) LuaConvSupport::Fail(c, idx, Name(c.state.registry()));
    return static_cast<U*>(
        LuaObjects::CastUser(c.state.registry(), *box, LuaConvSupport::ClassIndex(c.state, LuaTypeId<U>())));
  }
  static std::shared_ptr<T> Get(const LuaCallContext& c, int idx) {
    U* p = Pointer(c, idx);
    if (p == nullptr) return nullptr;
    return std::shared_ptr<T>(LuaObjects::ToUserBox(c.L, idx)->owner, p);
  }
  static void Push(lua_State* L, LuaState& s, const std::shared_ptr<T>& v) {
    if (v == nullptr) {
      lua_pushnil(L);
      return;
    }
    U* ptr = const_cast<U*>(v.get());
    int cls = LuaConvSupport::ClassIndex(s, LuaTypeId<U>());
    void* classPtr = ptr;
    const void* key = ptr;
    if constexpr (std::is_polymorphic_v<U>) {
      void* most = dynamic_cast<void*>(ptr);
      key = most;
      const int dynamic = s.registry().ClassIndexOf(typeid(*ptr));
      if (dynamic >= 0 && dynamic != cls) {
        cls = dynamic;
        classPtr = most;
      }
    }
    LuaObjects::PushUserObject(L, s, std::const_pointer_cast<U>(v), classPtr, cls, key);
  }
};

template <class T>
  requires LuaUserClass<std::remove_const_t<T>>
struct LuaConv<T*> {
  using U = std::remove_const_t<T>;
  static std::string Name(const LuaRegistry& r) { return LuaClassNameOf<U>(r); }
  static bool Is(lua_State* L, int idx, LuaState& s) { return LuaConv<std::shared_ptr<U>>::Is(L, idx, s); }
  static T* Get(const LuaCallContext& c, int idx) { return LuaConv<std::shared_ptr<U>>::Pointer(c, idx); }
  static void Push(lua_State* L, LuaState& s, T* v) {
    static_assert(std::is_base_of_v<std::enable_shared_from_this<U>, U>,
                  "a raw pointer to a client object can reach Lua only when the object is shared (enable_shared_from_this)");
    if (v == nullptr) {
      lua_pushnil(L);
    } else {
      LuaConv<std::shared_ptr<U>>::Push(L, s, const_cast<U*>(v)->shared_from_this());
    }
  }
};

template <class E, class A>
struct LuaConv<std::vector<E, A>> {
  static std::string Name(const LuaRegistry& r) { return LuaConv<E>::Name(r) + "[]"; }
  static bool Is(lua_State* L, int idx, LuaState&) { return lua_istable(L, idx) || lua_isnil(L, idx); }
  static std::vector<E, A> Get(const LuaCallContext& c, int idx) {
    std::vector<E, A> out;
    if (lua_isnil(c.L, idx)) return out;
    idx = LuaConvSupport::AbsIndex(c.L, idx);
    if (!lua_istable(c.L, idx)) LuaConvSupport::Fail(c, idx, Name(c.state.registry()));
    const size_t n = lua_objlen(c.L, idx);
    if (n > LuaConvSupport::kMaxListLength) [[unlikely]] FailTooLong(c, idx);
    out.reserve(n);
    lua_checkstack(c.L, 4);
    for (int i = 1; i <= static_cast<int>(n); ++i) {
      lua_rawgeti(c.L, idx, i);
      const LuaCallContext item{c.L, c.state, c.binding, c.listArg != 0 ? c.listArg : idx, i};
      out.push_back(LuaConv<E>::Get(item, lua_gettop(c.L)));
      lua_pop(c.L, 1);
    }
    return out;
  }
  [[noreturn, gnu::noinline, gnu::cold]] static void FailTooLong(const LuaCallContext& c, int idx) {
    LuaConvSupport::Fail(c, idx, Name(c.state.registry()) + " of at most " +
                                     std::to_string(LuaConvSupport::kMaxListLength) + " items");
  }
  static void Push(lua_State* L, LuaState& s, const std::vector<E, A>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    lua_checkstack(L, 4);
    int i = 1;
    for (const auto& e : v) {
      LuaConv<E>::Push(L, s, e);
      lua_rawseti(L, -2, i++);
    }
  }
};

// Pushes a result or callback argument of declared type R (references and pointers included).
template <class R>
struct LuaResult {
  using D = std::remove_cvref_t<R>;
  static std::string Name(const LuaRegistry& r) {
    if constexpr (std::is_reference_v<R> && LuaObjectClass<D>) {
      return LuaClassNameOf<D>(r);
    } else {
      return LuaConv<D>::Name(r);
    }
  }
  static void Push(lua_State* L, LuaState& s, const D& v) {
    if constexpr (std::is_reference_v<R> && LuaObjectClass<D>) {
      LuaConv<D*>::Push(L, s, const_cast<D*>(&v));
    } else {
      LuaConv<D>::Push(L, s, v);
    }
  }
};

// A C++ callback that calls a Lua function. Errors are logged as warnings and give R's default value.
template <class Sig>
struct LuaCallback;

template <class R, class... A>
struct LuaCallback<R(A...)> {
  static_assert(!std::is_reference_v<R>, "a callback made from a Lua function cannot return a reference");
  LuaFunction function;

  R operator()(A... args) const {
    LuaState* s = function.state();
    if (s == nullptr || !LuaState::CheckThread()) return R();
    LuaState::Scope scope(*s);
    lua_State* L = s->running();
    const int top = lua_gettop(L);
    lua_checkstack(L, static_cast<int>(sizeof...(A)) + 4);
    function.Push(L);
    (LuaResult<A>::Push(L, *s, args), ...);
    constexpr int kResults = std::is_void_v<R> ? 0 : 1;
    if (!s->PCall(L, static_cast<int>(sizeof...(A)), kResults, nullptr)) {
      lua_settop(L, top);
      return R();
    }
    if constexpr (std::is_void_v<R>) {
      lua_settop(L, top);
    } else {
      R result{};
      try {
        LuaCallContext c{L, *s, nullptr};
        result = LuaConv<std::remove_cv_t<R>>::Get(c, top + 1);
      } catch (const LuaArgError& e) {
        Log::Warning(e.what());
      }
      lua_settop(L, top);
      return result;
    }
  }
};

template <class R, class... A>
struct LuaConv<std::function<R(A...)>> {
  static std::string Name(const LuaRegistry&) { return "function"; }
  static bool Is(lua_State* L, int idx, LuaState&) { return lua_isfunction(L, idx) || lua_isnil(L, idx); }
  static std::function<R(A...)> Get(const LuaCallContext& c, int idx) {
    LuaFunction f = LuaConv<LuaFunction>::Get(c, idx);
    if (!f.valid()) return {};
    return LuaCallback<R(A...)>{std::move(f)};
  }
  static void Push(lua_State* L, LuaState&, const std::function<R(A...)>& v) {
    // Only callbacks that came from Lua go back: the same function, so scripts can compare them.
    const auto* cb = v ? v.template target<LuaCallback<R(A...)>>() : nullptr;
    if (cb != nullptr) {
      cb->function.Push(L);
    } else {
      lua_pushnil(L);
    }
  }
};

// The Lua function behind a callback made from one, or an empty reference.
template <class Sig>
LuaFunction LuaCallbackFunction(const std::function<Sig>& f) {
  const auto* cb = f ? f.template target<LuaCallback<Sig>>() : nullptr;
  return cb != nullptr ? cb->function : LuaFunction();
}

// True when both callbacks were made from the same Lua function.
template <class Sig>
bool LuaCallbackEquals(const std::function<Sig>& a, const std::function<Sig>& b) {
  const LuaFunction fa = LuaCallbackFunction(a);
  const LuaFunction fb = LuaCallbackFunction(b);
  return fa.valid() && fb.valid() && fa == fb;
}

// A parameter declared as `T&` or `const T&` of a bound object class: must be a live object.
template <class T>
struct LuaObjRef {
  static std::string Name(const LuaRegistry& r) { return LuaClassNameOf<T>(r); }
  static bool Is(lua_State* L, int idx, LuaState& s) {
    if constexpr (LuaEngineClass<T>) {
      return LuaConv<T*>::IsBox(L, idx, s);
    } else {
      return LuaConv<std::shared_ptr<T>>::Box(L, idx, s) != nullptr;
    }
  }
  static T* Get(const LuaCallContext& c, int idx) {
    if (lua_isnil(c.L, idx)) LuaConvSupport::Fail(c, idx, Name(c.state.registry()));
    T* p = LuaConv<T*>::Get(c, idx);
    if (p == nullptr) LuaConvSupport::FailDestroyed(c, idx, Name(c.state.registry()));
    return p;
  }
};

// How a declared parameter type P is read from Lua and passed on.
template <class P>
struct LuaArg {
  using D = std::remove_cvref_t<P>;
  static constexpr bool kInjected = std::is_same_v<D, LuaState>;  // LuaState& receives the calling state
  static constexpr bool kByRef = std::is_reference_v<P> && LuaObjectClass<D>;
  static constexpr int kLuaArgs = kInjected ? 0 : 1;
  using Stored = std::conditional_t<kInjected, LuaState*, std::conditional_t<kByRef, D*, D>>;

  [[gnu::always_inline]] static Stored Get(const LuaCallContext& c, int idx) {
    if constexpr (kInjected) {
      return &c.state;
    } else if constexpr (kByRef) {
      return LuaObjRef<D>::Get(c, idx);
    } else {
      return LuaConv<D>::Get(c, idx);
    }
  }
  static bool Is(lua_State* L, int idx, LuaState& s) {
    if constexpr (kInjected) {
      return true;
    } else if constexpr (kByRef) {
      return LuaObjRef<D>::Is(L, idx, s);
    } else {
      return LuaConv<D>::Is(L, idx, s);
    }
  }
  static decltype(auto) Pass(Stored& s) {
    if constexpr (kInjected || kByRef) {
      return static_cast<P>(*s);
    } else if constexpr (std::is_lvalue_reference_v<P>) {
      return static_cast<P>(s);
    } else {
      return static_cast<D&&>(s);
    }
  }
  static LuaTypeNamer Namer() {
    if constexpr (kInjected) {
      return nullptr;
    } else if constexpr (kByRef) {
      return &LuaObjRef<D>::Name;
    } else {
      return &LuaConv<D>::Name;
    }
  }
};

}  // namespace engine
