#pragma once
// A reference to a Lua function and the calls into it from C++.
//
// A call that raises is caught: with `error` given the failure is reported there, else it is logged as a
// warning with its traceback. Either way the result is nil.
#include <span>

#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaTable.h"
#include "engine/lua/LuaValue.h"

namespace engine {

class LuaFunction : public LuaRef {
 public:
  LuaFunction() = default;
  // The reference when it holds a function, else an empty one.
  explicit LuaFunction(const LuaRef& ref);

  // Calls with the arguments and answers the first result.
  LuaValue Call(std::span<const LuaValue> args, LuaError* error = nullptr) const;
  LuaValue Call(std::initializer_list<LuaValue> args = {}, LuaError* error = nullptr) const {
    return Call(std::span<const LuaValue>(args.begin(), args.size()), error);
  }
  // Calls f(self, a1, a2, a3, a4): the method form client code uses on script tables.
  LuaValue CallMethod(const LuaTable& self, const LuaValue& a1 = LuaValue::nil, const LuaValue& a2 = LuaValue::nil,
                      const LuaValue& a3 = LuaValue::nil, const LuaValue& a4 = LuaValue::nil,
                      LuaError* error = nullptr) const;
  // The same with the results dropped, so nothing is converted back: the form for engine events.
  // False when the call failed or could not be made.
  bool InvokeMethod(const LuaTable& self, const LuaValue& a1 = LuaValue::nil, const LuaValue& a2 = LuaValue::nil,
                    LuaError* error = nullptr) const;

 private:
  bool CallMethodOn(const LuaTable& self, const LuaValue* const* args, int nargs, LuaError* error,
                    LuaValue* result) const;
};

}  // namespace engine
