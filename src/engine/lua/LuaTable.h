#pragma once
// A reference to a Lua table: field access from C++ (metamethods honoured, errors caught).
#include <string_view>

#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaValue.h"

namespace engine {

class LuaFunction;

class LuaTable : public LuaRef {
 public:
  LuaTable() = default;
  // The reference when it holds a table, else an empty one.
  explicit LuaTable(const LuaRef& ref);

  // t[key]; nil when the table is inert or the lookup raised (logged as a warning).
  LuaValue Get(std::string_view key) const;
  LuaValue Get(int index) const;
  // t[key] = value; false when inert or the assignment raised (logged).
  bool Set(std::string_view key, const LuaValue& value) const;
  bool Set(int index, const LuaValue& value) const;
  // t[key] when it is a function, else an empty reference.
  LuaFunction GetFunction(std::string_view key) const;
  // The table's border (#t), 0 when inert.
  int Length() const;
};

}  // namespace engine
