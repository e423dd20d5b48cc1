#pragma once
// One loaded Lua module: the table its script returned, method lookups cached by name (misses included)
// and guarded calls whose errors are logged as warnings. A call touches the object only before the script
// runs, so a script may release its own module. Main thread, except the destructor, which may run anywhere
// (the binding layer queues releases made off the main thread).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaMethodRef.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaTable.h"
#include "engine/lua/LuaValue.h"

class MyLuaTable {
 public:
  // Runs the script `lua` through the host (LuaManager::Fetch); the table stays empty when the script is
  // missing, fails or returns no table.
  explicit MyLuaTable(std::string lua);
  ~MyLuaTable();
  MyLuaTable(const MyLuaTable&) = delete;
  MyLuaTable& operator=(const MyLuaTable&) = delete;

  const std::string& lua() const { return lua_; }
  const engine::LuaTable& table() const { return table_; }
  bool disposed() const { return disposed_; }

  // table[name] when it is a function; cached either way. None without a table.
  engine::LuaFunction GetFunction(std::string_view name);

  // name(self, a1, a2, a3, a4) with self the table; missing arguments are nil. Answers the first result,
  // or nil when there is no table, no such method, or the call raised (a warning in FormatException form).
  // Inline: client code calls by name every frame, mostly one name per module (see lastName_).
  engine::LuaValue CallMethod(std::string_view name, const engine::LuaValue& a1,
                              const engine::LuaValue& a2 = engine::LuaValue::nil,
                              const engine::LuaValue& a3 = engine::LuaValue::nil,
                              const engine::LuaValue& a4 = engine::LuaValue::nil) {
    // A current reference says the table and the cached entry are what they were when it was taken.
    if (last_.current() && lastName_.Is(name)) [[likely]]
      return last_.hasFunction() ? CallRef(last_, a1, a2, a3, a4) : engine::LuaValue();
    return CallMethodSlow(name, a1, a2, a3, a4);
  }
  // The same without arguments, the common form. One result object on every path, so it is built in the
  // caller's place and never moved.
  engine::LuaValue CallMethod(std::string_view name) {
    engine::LuaValue result;
    if (last_.current() && lastName_.Is(name)) [[likely]] {
      if (last_.hasFunction()) CallLast(&result);
    } else {
      result = CallMethodSlow(name, engine::LuaValue::nil, engine::LuaValue::nil, engine::LuaValue::nil,
                              engine::LuaValue::nil);
    }
    return result;
  }
  engine::LuaValue CallMethod(const engine::LuaFunction& function, const engine::LuaValue& a1 = engine::LuaValue::nil,
                              const engine::LuaValue& a2 = engine::LuaValue::nil,
                              const engine::LuaValue& a3 = engine::LuaValue::nil,
                              const engine::LuaValue& a4 = engine::LuaValue::nil);
  // The same with the results dropped: nothing is converted back (the engine events take this path).
  void Invoke(std::string_view name, const engine::LuaValue& a1 = engine::LuaValue::nil);
  void Invoke(const engine::LuaFunction& function, const engine::LuaValue& a1 = engine::LuaValue::nil);

  // "<message>\nLua (at <source without its last two characters>)"; "<no source>" when the error names no
  // place (or a place too short to cut).
  static std::string FormatException(const engine::LuaError& error);

  // table[name] = value, when there is a table.
  void SetValue(std::string_view name, const engine::LuaValue& value);
  // The table's registry reference, or none without a table.
  std::optional<int> GetTableRef() const;

  // Releases the table and every cached function; later calls answer nil. Runs once.
  void Dispose();

 private:
  void DisposeTable();
  // The cached entry for the name (looked up and cached on a miss); null without a table. Points into the
  // cache: valid until the next miss.
  const engine::LuaFunction* FindFunction(std::string_view name);
  // CallMethod by name when the name is not the last one or the last one is stale; remembers it.
  engine::LuaValue CallMethodSlow(std::string_view name, const engine::LuaValue& a1, const engine::LuaValue& a2,
                                  const engine::LuaValue& a3, const engine::LuaValue& a4);
  // The guarded call of a current method reference: a failure is logged and gives nil.
  static engine::LuaValue CallRef(const engine::LuaMethodRef& method, const engine::LuaValue& a1,
                                  const engine::LuaValue& a2, const engine::LuaValue& a3,
                                  const engine::LuaValue& a4);
  // The guarded call of last_ (current, with a function) without arguments, its result in `result`.
  void CallLast(engine::LuaValue* result) const;
  // Takes the error of a failed call off the stack and logs it.
  [[gnu::noinline, gnu::cold]] static void ReportFailure(engine::LuaState& state, lua_State* L);
  struct CachedFunction {
    std::string name;
    engine::LuaFunction function;
  };

  std::string lua_;
  engine::LuaTable table_;
  // The cache exists only when a table came back.
  bool hasCache_ = false;
  bool disposed_ = false;
  std::vector<CachedFunction> cache_;
  // A method name kept inline (names are short; a longer one is never the last name).
  struct ShortName {
    static constexpr size_t kMax = 23;
    uint8_t size = 0;
    char text[kMax] = {};
    bool Set(std::string_view name) {
      if (name.size() > kMax) return false;
      size = static_cast<uint8_t>(name.size());
      for (size_t i = 0; i < name.size(); ++i) text[i] = name[i];
      return true;
    }
    // Inline with a literal name, the compare is a load or two of known size.
    bool Is(std::string_view name) const {
      return name.size() == size && (name.empty() || __builtin_memcmp(text, name.data(), name.size()) == 0);
    }
  };
  // Client code mostly calls one method of a module by name, every frame: that name, and its function and
  // table as registry numbers. Kept last, beside the flag of the optional a component holds this in, so a
  // call by that name reads one small place of the component and no reference cell.
  engine::LuaMethodRef last_;
  ShortName lastName_;
};
