#pragma once
// A Lua value on the C++ side: arguments and results of calls into Lua.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/lua/LuaRef.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class LuaTable;
class LuaFunction;

// A client object that is not an engine Object, held by shared ownership; `type` names the bound class.
struct LuaUserObject {
  std::shared_ptr<void> ptr;
  std::type_index type = typeid(void);
  friend bool operator==(const LuaUserObject& a, const LuaUserObject& b) { return a.ptr == b.ptr; }
};

class LuaValue {
 public:
  enum class Type : uint8_t {
    Nil, Boolean, Number, String, Table, Function, Object, UserObject,
    Vector2, Vector3, Vector4, Quaternion, Color, Rect, Other
  };

  using Storage = std::variant<std::monostate, bool, double, std::string, LuaRef, Ref<Object>, LuaUserObject,
                               Vector2, Vector3, Vector4, Quaternion, Color, Rect>;

  LuaValue() : v_() {}
  LuaValue(std::nullptr_t) : v_() {}
  LuaValue(const LuaValue& other) : v_(other.v_) {}
  LuaValue(LuaValue&& other) noexcept(std::is_nothrow_move_constructible_v<Storage>) : v_(std::move(other.v_)) {}
  LuaValue& operator=(const LuaValue& other) {
    v_ = other.v_;
    return *this;
  }
  LuaValue& operator=(LuaValue&& other) noexcept(std::is_nothrow_move_assignable_v<Storage>) {
    v_ = std::move(other.v_);
    return *this;
  }
  // Most values that go are nils (a call's unused result): those need no visit of the alternatives.
  ~LuaValue() {
    if (v_.index() != 0) v_.~Storage();
  }
  LuaValue(bool b) : v_(b) {}
  LuaValue(double d) : v_(d) {}
  LuaValue(float f) : v_(static_cast<double>(f)) {}
  LuaValue(int i) : v_(static_cast<double>(i)) {}
  LuaValue(int64_t i) : v_(static_cast<double>(i)) {}
  LuaValue(uint32_t i) : v_(static_cast<double>(i)) {}
  LuaValue(const char* s) : v_(std::string(s ? s : "")) {}
  LuaValue(std::string s) : v_(std::move(s)) {}
  LuaValue(std::string_view s) : v_(std::string(s)) {}
  LuaValue(const LuaRef& r);  // table, function or any other referenced value
  LuaValue(Object* o) : v_(Ref<Object>(o)) {}
  LuaValue(const Ref<Object>& o) : v_(o) {}
  template <class T>
  LuaValue(const Ref<T>& o) : v_(Ref<Object>(o.get())) {}
  LuaValue(LuaUserObject o) : v_(std::move(o)) {}
  template <class T>
  static LuaValue FromShared(std::shared_ptr<T> p) {
    return LuaValue(LuaUserObject{std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(p)),
                                  typeid(std::remove_const_t<T>)});
  }
  LuaValue(const Vector2& v) : v_(v) {}
  LuaValue(const Vector3& v) : v_(v) {}
  LuaValue(const Vector4& v) : v_(v) {}
  LuaValue(const Quaternion& v) : v_(v) {}
  LuaValue(const Color& v) : v_(v) {}
  LuaValue(const Rect& v) : v_(v) {}

  // A nil to bind default arguments to without making temporaries.
  static const LuaValue nil;

  Type type() const;
  bool isNil() const { return type() == Type::Nil; }

  // Each accessor answers the type's neutral value when the value is of another type.
  bool AsBool() const;  // Lua truth: false only for nil and false
  double AsNumber() const;
  const std::string& AsString() const;
  LuaTable AsTable() const;
  LuaFunction AsFunction() const;
  LuaRef AsRef() const;  // table, function or other referenced value
  Object* AsObject() const;  // null when destroyed
  const LuaUserObject* AsUserObject() const;
  template <class T>
  const T* As() const {
    return std::get_if<T>(&v_);
  }

  // A short human-readable form, as Lua's tostring would give for simple values.
  std::string ToDisplayString() const;

  const Storage& storage() const { return v_; }

 private:
  // In a union so the destructor can leave a nil alone (a monostate holds nothing to destroy).
  union {
    Storage v_;
  };
};

}  // namespace engine
