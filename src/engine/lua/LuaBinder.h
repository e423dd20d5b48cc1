#pragma once
// Builders that register classes with a LuaRegistry; the one header a binding file includes.
//
// Methods may be member functions, or functions whose first parameter is the receiver (T&, const T&, T*, or a
// value for value types). Several registrations under one name are overloads, chosen by argument count and
// then by the Lua types of the arguments. A parameter of type LuaState& receives the calling state and takes
// no Lua argument.
#include <string>
#include <type_traits>
#include <utility>

#include "engine/lua/LuaConv.h"
#include "engine/lua/LuaInvoke.h"
#include "engine/lua/LuaRegistry.h"

namespace engine {

namespace lua_detail {

template <class V>
LuaValue FieldValue(const V& v) {
  if constexpr (std::is_enum_v<V>) {
    return LuaValue(static_cast<double>(static_cast<std::underlying_type_t<V>>(v)));
  } else if constexpr (std::is_same_v<V, bool>) {
    return LuaValue(v);
  } else if constexpr (std::is_arithmetic_v<V>) {
    return LuaValue(static_cast<double>(v));
  } else {
    return LuaValue(v);
  }
}

template <class V>
LuaTypeNamer FieldNamer() {
  if constexpr (std::is_array_v<V> || std::is_same_v<std::decay_t<V>, const char*>) {
    return &LuaConv<std::string>::Name;
  } else {
    return &LuaConv<V>::Name;
  }
}

// Members shared by class and static builders.
class LuaBuilderBase {
 protected:
  LuaBuilderBase(LuaRegistry& registry, LuaClass& c) : registry_(&registry), class_(&c) {}
  LuaMember& Member(const std::string& name, LuaMemberKind kind);
  // Limits and caps go to the binding registered last (a property's setter).
  LuaBinding* Last(std::unique_ptr<LuaBinding>& b) {
    last_ = b.get();
    return last_;
  }
  void AddLimit(LuaLimit limit);
  void AddCap(std::string text);
  void AddLua(LuaPlace place, std::string name, std::string signature, std::string source);
  std::string Qualified(const std::string& name, bool method) const;

  template <class F>
  void AddFunction(LuaMemberKind kind, std::string name, F f) {
    auto& overloads = Member(name, kind).overloads;
    overloads.push_back(LuaMakeBinding<LuaFunctionInvoker<F>>(Qualified(name, false), std::move(f), false));
    Last(overloads.back());
  }
  template <class G>
  void AddStaticProperty(std::string name, G getter) {
    static_assert(LuaFunctionInvoker<G>::kArity == 0, "a static getter takes no Lua argument");
    auto& b = Member(name, LuaMemberKind::StaticProperty).getter;
    b = LuaMakeBinding<LuaFunctionInvoker<G>>(Qualified(name, false), std::move(getter), false);
    Last(b);
  }
  template <class S>
  void AddStaticSetter(const std::string& name, S setter) {
    static_assert(LuaFunctionInvoker<S>::kArity == 1, "a static setter takes one Lua argument");
    auto& b = Member(name, LuaMemberKind::StaticProperty).setter;
    b = LuaMakeBinding<LuaFunctionInvoker<S>>(Qualified(name, false), std::move(setter), false);
    Last(b);
  }
  template <class V>
  void AddField(std::string name, const V& value) {
    LuaMember& m = Member(name, LuaMemberKind::Field);
    if constexpr (std::is_array_v<V>) {
      m.value = LuaValue(std::string(value));
    } else {
      m.value = FieldValue(value);
    }
    m.valueType = FieldNamer<V>();
  }

  LuaRegistry* registry_;
  LuaClass* class_;
  LuaBinding* last_ = nullptr;
};

}  // namespace lua_detail

// Registers the members of an object or value class T.
template <class T>
class LuaClassBuilder : public lua_detail::LuaBuilderBase {
 public:
  LuaClassBuilder(LuaRegistry& registry, LuaClass& c) : LuaBuilderBase(registry, c) {}

  // t:Name(...)
  template <class F>
  LuaClassBuilder& Method(std::string name, F f) {
    auto& overloads = Member(name, LuaMemberKind::Method).overloads;
    overloads.push_back(LuaMakeBinding<LuaMethodInvoker<T, F>>(Qualified(name, true), std::move(f), true));
    Last(overloads.back());
    return *this;
  }
  // t.name, read only: a data member, a const member function, or a function of the receiver.
  template <class G>
  LuaClassBuilder& Property(std::string name, G getter) {
    static_assert(LuaMethodInvoker<T, G>::kArity == 0, "a getter takes no argument besides the receiver");
    auto& b = Member(name, LuaMemberKind::Property).getter;
    b = LuaMakeBinding<LuaMethodInvoker<T, G>>(Qualified(name, false), std::move(getter), true);
    Last(b);
    return *this;
  }
  // t.name, read-write: the setter is a data member, a member function or a function (receiver, value).
  template <class G, class S>
  LuaClassBuilder& Property(std::string name, G getter, S setter) {
    static_assert(!LuaValueLike<T>, "value types are copies: a native setter would change nothing");
    Property(name, std::move(getter));
    LuaMember& m = Member(name, LuaMemberKind::Property);
    if constexpr (std::is_member_object_pointer_v<S>) {
      m.setter = LuaMakeBinding<LuaFieldSetter<T, S>>(Qualified(name, false), std::move(setter), true);
    } else {
      static_assert(LuaMethodInvoker<T, S>::kArity == 1, "a setter takes one argument besides the receiver");
      m.setter = LuaMakeBinding<LuaMethodInvoker<T, S>>(Qualified(name, false), std::move(setter), true);
    }
    Last(m.setter);
    return *this;
  }
  // Class.Name(...)
  template <class F>
  LuaClassBuilder& Static(std::string name, F f) {
    AddFunction(LuaMemberKind::Function, std::move(name), std::move(f));
    return *this;
  }
  template <class G>
  LuaClassBuilder& StaticProperty(std::string name, G getter) {
    AddStaticProperty(std::move(name), std::move(getter));
    return *this;
  }
  template <class G, class S>
  LuaClassBuilder& StaticProperty(std::string name, G getter, S setter) {
    AddStaticProperty(name, std::move(getter));
    AddStaticSetter(name, std::move(setter));
    return *this;
  }
  // Class.NAME, a constant (value types are copied on every read).
  template <class V>
  LuaClassBuilder& Field(std::string name, const V& value) {
    AddField(std::move(name), value);
    return *this;
  }
  // Class.New(a...) and Class(a...): a value T(a...), or a client object std::make_shared<T>(a...).
  template <class... A>
  LuaClassBuilder& Constructor() {
    if constexpr (LuaValueLike<T>) {
      AddFunction(LuaMemberKind::Constructor, "New", [](A... a) { return T(std::move(a)...); });
    } else {
      static_assert(LuaUserClass<T>, "engine objects are made by a factory: Constructor(factory)");
      AddFunction(LuaMemberKind::Constructor, "New", [](A... a) { return std::make_shared<T>(std::move(a)...); });
    }
    return *this;
  }
  template <class F>
  LuaClassBuilder& Constructor(F factory) {
    AddFunction(LuaMemberKind::Constructor, "New", std::move(factory));
    return *this;
  }
  // Caps on the last registered binding (for a read-write property, its setter): a number parameter
  // (1 = the first after the receiver) within [min, max], a table or string parameter of at most `max`
  // items or bytes; `Cap` documents a cap the native checks itself.
  LuaClassBuilder& Range(int param, double min, double max) {
    AddLimit(LuaLimit{LuaLimit::Kind::Value, param, min, max});
    return *this;
  }
  LuaClassBuilder& Length(int param, double max) {
    AddLimit(LuaLimit{LuaLimit::Kind::Length, param, 0, max});
    return *this;
  }
  LuaClassBuilder& Cap(std::string text) {
    AddCap(std::move(text));
    return *this;
  }
  // A member written in Lua: `source` is a function expression; it sees `cls` (the class table), `mt` (the
  // instances' metatable) and `meta` (class name -> instances' metatable). `signature` documents it.
  LuaClassBuilder& Lua(LuaPlace place, std::string name, std::string signature, std::string source) {
    AddLua(place, std::move(name), std::move(signature), std::move(source));
    return *this;
  }
};

// Registers the members of a static class or an enum.
class LuaStaticBuilder : public lua_detail::LuaBuilderBase {
 public:
  LuaStaticBuilder(LuaRegistry& registry, LuaClass& c) : LuaBuilderBase(registry, c) {}

  template <class F>
  LuaStaticBuilder& Function(std::string name, F f) {
    AddFunction(LuaMemberKind::Function, std::move(name), std::move(f));
    return *this;
  }
  template <class G>
  LuaStaticBuilder& Property(std::string name, G getter) {
    AddStaticProperty(std::move(name), std::move(getter));
    return *this;
  }
  template <class G, class S>
  LuaStaticBuilder& Property(std::string name, G getter, S setter) {
    AddStaticProperty(name, std::move(getter));
    AddStaticSetter(name, std::move(setter));
    return *this;
  }
  template <class V>
  LuaStaticBuilder& Field(std::string name, const V& value) {
    AddField(std::move(name), value);
    return *this;
  }
  // See LuaClassBuilder::Range, Length and Cap.
  LuaStaticBuilder& Range(int param, double min, double max) {
    AddLimit(LuaLimit{LuaLimit::Kind::Value, param, min, max});
    return *this;
  }
  LuaStaticBuilder& Length(int param, double max) {
    AddLimit(LuaLimit{LuaLimit::Kind::Length, param, 0, max});
    return *this;
  }
  LuaStaticBuilder& Cap(std::string text) {
    AddCap(std::move(text));
    return *this;
  }
  LuaStaticBuilder& Lua(LuaPlace place, std::string name, std::string signature, std::string source) {
    AddLua(place, std::move(name), std::move(signature), std::move(source));
    return *this;
  }
};

template <class T, class Base>
LuaClassBuilder<T> LuaRegistry::BindClass(std::string name) {
  static_assert(LuaObjectClass<T>, "BindClass takes an engine Object class or a plain client class");
  constexpr bool kEngine = LuaEngineClass<T>;
  int baseTypeId = -1;
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>, "the base class must be a C++ base of the class");
    static_assert(LuaEngineClass<Base> == kEngine, "engine and client classes do not mix in one hierarchy");
    baseTypeId = LuaTypeId<Base>();
  }
  LuaClass& c = AddClass(std::move(name), kEngine ? LuaClassKind::EngineObject : LuaClassKind::UserObject,
                         LuaTypeId<T>(), typeid(T), baseTypeId);
  if constexpr (!kEngine && !std::is_void_v<Base>) {
    c.upcast = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
  }
  if constexpr (kEngine) {
    c.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
  }
  return LuaClassBuilder<T>(*this, c);
}

template <class T>
LuaClassBuilder<T> LuaRegistry::BindValue(std::string name) {
  static_assert(LuaValueLike<T>, "BindValue takes a type with LuaValueType traits");
  return LuaClassBuilder<T>(*this, AddClass(std::move(name), LuaClassKind::Value, LuaTypeId<T>(), typeid(T), -1));
}

template <class E>
LuaStaticBuilder LuaRegistry::BindEnum(std::string name) {
  static_assert(std::is_enum_v<E>);
  return LuaStaticBuilder(*this, AddClass(std::move(name), LuaClassKind::Enum, LuaTypeId<E>(), typeid(E), -1));
}

template <class T>
LuaClassBuilder<T> LuaRegistry::ExtendClass() {
  return LuaClassBuilder<T>(*this, ClassToExtend(LuaTypeId<T>(), typeid(T).name()));
}

template <class F>
LuaRegistry& LuaRegistry::BindGlobal(std::string name, F function) {
  LuaStaticBuilder(*this, globals()).Function(std::move(name), std::move(function));
  return *this;
}

}  // namespace engine
