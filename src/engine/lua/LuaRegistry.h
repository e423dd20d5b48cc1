#pragma once
// The classes bound to one Lua state, as data: members, overloads, inheritance; installs them into the state
// and describes them (docs/lua-api.md is generated from Describe).
//
// Binding files include "engine/lua/LuaBinder.h" and register a class in a few lines:
//   r.BindClass<Transform, Component>("Transform")
//       .Property("position", &Transform::position, &Transform::SetPosition)
//       .Method("Find", &Transform::Find);
//   r.BindStatic("Lua").Function("SetTransformPosition", &Lua::SetTransformPosition);
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/lua/LuaValue.h"

struct lua_State;

namespace engine {

class LuaState;
class LuaRegistry;
template <class T>
class LuaClassBuilder;
class LuaStaticBuilder;

// The three groups of classes, registered in this order by the server's start.
enum class LuaBindingSet : uint8_t { Engine, Toolkit, Client };

enum class LuaClassKind : uint8_t {
  EngineObject,  // engine Objects: userdata holding a handle, reads as none once destroyed
  UserObject,    // other client objects: userdata holding a shared_ptr
  Value,         // value types: tables with a metatable, copied across
  Static,        // a table of static members only
  Enum,          // named integer constants
};

// Process-wide small id of a C++ type, used to find its class without hashing.
int NextLuaTypeId();
template <class T>
int LuaTypeId() {
  static const int id = NextLuaTypeId();
  return id;
}

// Names the Lua type of a parameter or result in descriptions and error messages.
using LuaTypeNamer = std::string (*)(const LuaRegistry&);

// A documented cap on one parameter, checked before the call: a number must lie in [min, max] (NaN never
// does); a table's or string's length must not pass max. A refused value raises a Lua error naming the
// argument, and the native is not called.
struct LuaLimit {
  enum class Kind : uint8_t { Value, Length };
  Kind kind = Kind::Value;
  int param = 1;  // 1 = the first parameter after the receiver
  double min = 0;
  double max = 0;
};

// One callable member (or one overload of it).
struct LuaBinding {
  using Invoker = int (*)(lua_State* L, const LuaBinding& self);
  using Acceptor = bool (*)(lua_State* L, int first, LuaState& state);
  using Entry = int (*)(lua_State* L);

  Invoker invoke = nullptr;    // answers the number of results, or -1 with the error message on top
  Entry entry = nullptr;       // the C function made for `invoke` (LuaEntryOf); null: LuaRegistry::Entry
  Invoker run = nullptr;       // what `entry` runs once it has the record (LuaRunBinding); null with it
  mutable int slot = -1;       // the entry slot that gives the record to a C function without upvalue
  Acceptor accepts = nullptr;  // do the Lua arguments from `first` on suit the parameters' types?
  std::shared_ptr<void> target;  // the C++ callable, unless it lives in `inlineTarget`
  // Small trivially copyable callables (function pointers, lambdas without captures) are kept here, beside
  // the rest of the record, so a call reads them without following a pointer (see LuaBindingTarget).
  alignas(16) unsigned char inlineTarget[16] = {};
  LuaState* state = nullptr;     // set by Install
  std::string name;              // "Transform:Find", "Transform.New", for messages
  int arity = 0;                 // Lua arguments besides self
  bool method = false;           // the first Lua argument is self
  std::vector<LuaTypeNamer> params;
  LuaTypeNamer result = nullptr;  // null: no result
  std::vector<const LuaBinding*> overloads;  // set on a dispatcher
  std::vector<LuaLimit> limits;              // checked by the invoker before the arguments are read
  std::string cap;                           // a cap the native checks itself, in words, for the description

  // "(string, integer 1..256) -> Transform"; a cap in words follows in brackets.
  std::string Signature(const LuaRegistry& registry) const;
  // "integer 1..256" for parameter `param` (1-based): its type with its limits.
  std::string ParamText(const LuaRegistry& registry, size_t param) const;
};

enum class LuaMemberKind : uint8_t {
  Method,          // t:Name(...)
  Function,        // Class.Name(...)
  Constructor,     // Class.New(...) and Class(...)
  Property,        // t.name, read or read-write
  StaticProperty,  // Class.name, read or read-write
  Field,           // Class.NAME, a constant
  Lua,             // written in Lua: method, function, getter or operator
};

// Where a member written in Lua goes.
enum class LuaPlace : uint8_t { Method, Function, Getter, Operator };

struct LuaMember {
  LuaMemberKind kind = LuaMemberKind::Method;
  LuaBindingSet set = LuaBindingSet::Engine;
  std::string name;
  std::vector<std::unique_ptr<LuaBinding>> overloads;  // Method, Function, Constructor
  std::unique_ptr<LuaBinding> getter;                  // Property, StaticProperty
  std::unique_ptr<LuaBinding> setter;
  std::unique_ptr<LuaBinding> dispatcher;  // made by Install for several overloads
  LuaValue value;                          // Field
  LuaTypeNamer valueType = nullptr;
  LuaPlace place = LuaPlace::Method;  // Lua
  std::string signature;              // Lua: as written by the binding
  std::string source;                 // Lua: a function expression
};

struct LuaClass {
  std::string name;  // may be dotted ("Vantor.Emoji.Symbol"): nested global tables
  LuaClassKind kind = LuaClassKind::Static;
  LuaBindingSet set = LuaBindingSet::Engine;
  int index = -1;
  int typeId = -1;  // LuaTypeId of the C++ type, -1 for static classes
  std::type_index type = typeid(void);
  int baseTypeId = -1;
  int baseIndex = -1;
  int depth = 0;
  std::vector<int> ancestry;            // class indices from the root down to this class
  void* (*upcast)(void*) = nullptr;     // user objects: this class's pointer to its base's
  bool (*isInstance)(const Object*) = nullptr;  // engine objects: is the object of this class?
  std::vector<LuaMember> members;
  bool discarded = false;  // a duplicate name: kept out of the state
  int metatableRef = -2;   // instances' metatable (LUA_NOREF until installed)
  int tableRef = -2;       // the class table

  LuaMember* FindMember(std::string_view memberName, LuaMemberKind kind);
};

class LuaRegistry {
 public:
  LuaRegistry();
  ~LuaRegistry();
  LuaRegistry(const LuaRegistry&) = delete;
  LuaRegistry& operator=(const LuaRegistry&) = delete;

  // The group the following registrations belong to (the server sets it before each binder).
  void SetCurrentSet(LuaBindingSet set) { currentSet_ = set; }
  LuaBindingSet currentSet() const { return currentSet_; }

  // An engine Object class (T derives from Object) or a plain client class; Base, when given, must be
  // bound too: instances of T then see Base's members and pass where a Base is expected.
  template <class T, class Base = void>
  LuaClassBuilder<T> BindClass(std::string name);
  // A value type with LuaValueType traits (Vector3, Color, ...): copied into a table on every crossing.
  template <class T>
  LuaClassBuilder<T> BindValue(std::string name);
  // A table of static functions, properties and constants.
  LuaStaticBuilder BindStatic(std::string name);
  // Named constants of an enum; parameters of type E then describe themselves by this name.
  template <class E>
  LuaStaticBuilder BindEnum(std::string name);
  // A global function.
  template <class F>
  LuaRegistry& BindGlobal(std::string name, F function);
  // More members for the class already bound for T, typically by an earlier set (methods the client adds to
  // an engine class). The members belong to the current set, whose description lists them. When T is not
  // bound, the members go nowhere and the miss is logged.
  template <class T>
  LuaClassBuilder<T> ExtendClass();

  size_t size() const { return classes_.size(); }
  const LuaClass& at(size_t index) const { return *classes_[index]; }
  LuaClass& at(size_t index) { return *classes_[index]; }
  const LuaClass* Find(std::string_view name) const;
  int ClassIndexOfType(int typeId) const {
    return typeId >= 0 && static_cast<size_t>(typeId) < typeToClass_.size() ? typeToClass_[typeId] : -1;
  }
  int ClassIndexOf(std::type_index type) const;
  // The most derived bound class of an engine object (remembered per dynamic type), or -1.
  int ClassForObject(const Object& object);
  // Name of the class bound for a type id; "?" when none.
  std::string NameOfType(int typeId) const;
  bool IsA(int classIndex, int baseIndex) const {
    if (classIndex < 0 || baseIndex < 0) return false;
    const LuaClass& c = *classes_[classIndex];
    const int d = classes_[baseIndex]->depth;
    return d < static_cast<int>(c.ancestry.size()) && c.ancestry[d] == baseIndex;
  }

  // Creates every class's tables in the state, in base-first order. False (logged) when something could not
  // be bound; the rest is bound anyway.
  bool Install(LuaState& state);
  bool installed() const { return installed_; }
  // Registry table mapping value-type metatables to class indices (after Install).
  int valueTypesRef() const { return valueTypesRef_; }

  // One line per class and member, sorted; the given group only, or all.
  std::string Describe() const;
  std::string Describe(LuaBindingSet set) const;

  // The C function behind bound members without an entry of their own (dispatchers, fields): runs the
  // binding in its upvalue (a light userdata), raises its error if any.
  static int Entry(lua_State* L);
  // Raises the error message on top, with the calling script's place in front.
  [[noreturn]] static void RaiseError(lua_State* L);
  // Runs the overload whose arity and argument types fit.
  static int Dispatch(lua_State* L, const LuaBinding& dispatcher);

  // --- for the builders ---
  LuaClass& AddClass(std::string name, LuaClassKind kind, int typeId, std::type_index type, int baseTypeId);
  LuaClass& globals() { return *globals_; }
  const LuaClass& globals() const { return *globals_; }
  // The class bound for the type id, or a discarded one (logged) when there is none.
  LuaClass& ClassToExtend(int typeId, const char* cppName);

 private:
  void Resolve();
  void DescribeClass(const LuaClass& c, LuaBindingSet set, std::vector<std::string>& lines) const;
  bool InstallClass(LuaState& state, lua_State* L, LuaClass& c, int helpers, int meta);
  static void PushBinding(lua_State* L, const LuaBinding& b);

  std::vector<std::unique_ptr<LuaClass>> classes_;
  std::vector<int> entrySlots_;  // claimed by PushBinding for this registry's records; freed with it
  std::unique_ptr<LuaClass> globals_;
  std::vector<int> typeToClass_;
  std::unordered_map<std::type_index, int> byType_;
  LuaBindingSet currentSet_ = LuaBindingSet::Engine;
  bool installed_ = false;
  int valueTypesRef_ = -2;
};

}  // namespace engine
