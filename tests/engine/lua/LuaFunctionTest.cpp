// Method calls from C++ into scripts: the handler at its fixed slot at the top level, a pushed one inside
// native calls and coroutines, results dropped or converted, and a stack left as it was found.
#include "engine/lua/LuaFunction.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "LuaTestSupport.h"
#include "engine/log/LogCapture.h"
#include "engine/lua/LuaBinder.h"

namespace {

using engine::LuaError;
using engine::LuaFunction;
using engine::LuaState;
using engine::LuaTable;
using engine::LuaValue;

// A native that calls back into a script method, as client code does from inside an event.
LuaValue CallBack(const LuaTable& self, const std::string& method, const LuaValue& arg) {
  LuaError error;
  // The nil arguments are there to reach the error parameter at the end of the list.
  LuaValue out = self.GetFunction(method).CallMethod(self, arg, LuaValue::nil, LuaValue::nil, LuaValue::nil, &error);
  // Turns a failure into plain text, so it passes through the calling script as an ordinary result
  // and the test can see whether a traceback came with it.
  return error.failed ? LuaValue("failed: " + error.message + (error.traceback.empty() ? "" : " +traceback")) : out;
}

void BindCallBack(engine::LuaRegistry& r) { r.BindGlobal("CallBack", &CallBack); }

class LuaFunctionTest : public vtest::LuaTest {
 protected:
  LuaFunctionTest() { extraBinders_ = {&BindCallBack}; }

  void SetUp() override {
    vtest::LuaTest::SetUp();
    // Needs the state from the base SetUp. Add keeps a running total in n, and the two Nested
    // methods go from Lua through the native CallBack into Lua again.
    Run(R"lua(
      Obj = { n = 0 }
      function Obj:Add(k) self.n = self.n + (k or 1) return self.n end
      function Obj:Boom() error("boom") end
      function Obj:Nested(k) return CallBack(self, "Add", k) end
      function Obj:NestedBoom() return CallBack(self, "Boom") end
    )lua");
    // Refers to the table scripts know as Obj, so calls made through it change the n they see.
    obj_ = lua().GetTable("Obj");
  }
  int Top() { return lua_gettop(lua().L()); }
  LuaFunction Method(const char* name) { return obj_.GetFunction(name); }

  LuaTable obj_;
};

TEST_F(LuaFunctionTest, TopLevelCallsLeaveTheStackAsTheyFoundIt) {
  const int top = Top();
  // n goes from 0 to 2 here and to 5 with the next line. CallMethod hands back the method's
  // result, while InvokeMethod reports only whether the call succeeded.
  EXPECT_EQ(Method("Add").CallMethod(obj_, LuaValue(2)).AsNumber(), 2);
  EXPECT_TRUE(Method("Add").InvokeMethod(obj_, LuaValue(3)));
  EXPECT_EQ(obj_.Get("n").AsNumber(), 5);
  LuaError error;
  EXPECT_FALSE(Method("Boom").InvokeMethod(obj_, LuaValue::nil, LuaValue::nil, &error));
  EXPECT_TRUE(error.failed);
  EXPECT_NE(error.message.find("boom"), std::string::npos);
  EXPECT_NE(error.traceback.find("stack traceback"), std::string::npos);
  // A failed CallMethod answers nil, which a method may also return by itself, so the error tells
  // the two apart.
  EXPECT_TRUE(Method("Boom").CallMethod(obj_, LuaValue::nil, LuaValue::nil, LuaValue::nil, LuaValue::nil, &error).isNil());
  EXPECT_TRUE(error.failed);
  // Two good and two failed calls later, the stack has to be at its old height; even one leftover
  // value per call would add up.
  EXPECT_EQ(Top(), top);
}

TEST_F(LuaFunctionTest, CallsFromInsideNativesAndCoroutinesUseTheirOwnStack) {
  const int top = Top();
  EXPECT_EQ(Method("Nested").CallMethod(obj_, LuaValue(4)).AsNumber(), 4);
  // The inner error stops at CallBack, so the outer call succeeds and returns the text made there.
  const std::string failed = Method("NestedBoom").CallMethod(obj_).AsString();
  EXPECT_NE(failed.find("failed: "), std::string::npos);
  EXPECT_NE(failed.find("+traceback"), std::string::npos);
  // A coroutine has a stack of its own, and the nested call has to work on that one. n was 4, so
  // adding 10 gives 14.
  EXPECT_EQ(Run(R"lua(
    local co = coroutine.create(function() return Obj:Nested(10) end)
    local ok, n = coroutine.resume(co)
    return ok and n
  )lua").AsNumber(), 14);
  EXPECT_EQ(Top(), top);
}

TEST_F(LuaFunctionTest, AReceiverOfAnotherStateGoesInAsNil) {
  // A reference means something only in the state that made it, so a table from another state must
  // not be looked up in this one.
  LuaState other("other");
  LuaTable foreign = other.NewTable();
  // Declared with a dot and an explicit self, so the method can report what it received as its
  // receiver.
  Run("function Obj.Kind(self) return type(self) end");
  EXPECT_EQ(Method("Kind").CallMethod(foreign).AsString(), "nil");
  EXPECT_EQ(Method("Kind").CallMethod(obj_).AsString(), "table");
}

TEST_F(LuaFunctionTest, AClearedMainStackIsRepairedAtTheNextFrame) {
  // Empties the whole stack, the traceback handler at its fixed slot included.
  lua_settop(lua().L(), 0);  // top-level code that broke the rule
  LuaError error;
  EXPECT_FALSE(Method("Boom").InvokeMethod(obj_, LuaValue::nil, LuaValue::nil, &error));
  EXPECT_TRUE(error.failed);  // still reported, if without its traceback
  engine::LogCapture log;
  // The next frame notices the loss, logs it and puts the handler back; the frame after that has
  // nothing to report.
  Frames(1);
  EXPECT_TRUE(log.Contains("lost its traceback handler"));
  EXPECT_FALSE(Method("Boom").InvokeMethod(obj_, LuaValue::nil, LuaValue::nil, &error));
  EXPECT_NE(error.traceback.find("stack traceback"), std::string::npos);
  log.Clear();
  Frames(1);
  EXPECT_FALSE(log.Contains("lost its traceback handler"));
  // Called without an argument, Add falls back to 1, and n was still 0.
  EXPECT_EQ(Method("Add").CallMethod(obj_).AsNumber(), 1);
}

// The slot is told by the handler's identity: another function put there is never run as the handler.
TEST_F(LuaFunctionTest, AnotherFunctionInTheHandlerSlotIsNotTakenForTheHandler) {
  Run("Impostor = 0; function ImpostorHandler(m) Impostor = Impostor + 1 return 'impostor' end");
  lua_State* L = lua().L();
  lua_getglobal(L, "ImpostorHandler");
  // Pops the function into the slot, so the stack keeps its height and a check of the height alone
  // would notice nothing.
  lua_replace(L, LuaState::kHandlerSlot);  // top-level code that broke the rule
  LuaError error;
  EXPECT_FALSE(Method("Boom").InvokeMethod(obj_, LuaValue::nil, LuaValue::nil, &error));
  EXPECT_NE(error.message.find("boom"), std::string::npos);
  // Unlike after the cleared stack, the traceback is there even before the next frame's repair.
  EXPECT_NE(error.traceback.find("stack traceback"), std::string::npos);
  EXPECT_EQ(Method("Add").CallMethod(obj_).AsNumber(), 1);
  // The counter would be 1 or more if the failing call had used the function in the slot as its
  // handler.
  EXPECT_EQ(Run("return Impostor").AsNumber(), 0);
  engine::LogCapture log;
  Frames(1);
  EXPECT_TRUE(log.Contains("lost its traceback handler"));
  EXPECT_FALSE(Method("Boom").InvokeMethod(obj_, LuaValue::nil, LuaValue::nil, &error));
  EXPECT_NE(error.traceback.find("stack traceback"), std::string::npos);
  EXPECT_EQ(Run("return Impostor").AsNumber(), 0);
}

TEST_F(LuaFunctionTest, ReferencesOfADisposedStateFailQuietlyWithAReason) {
  // Fetched while the state is alive, so that both this function and obj_ outlive it.
  LuaFunction add = Method("Add");
  server_->DisposeMainState();
  LuaError error;
  EXPECT_TRUE(add.CallMethod(obj_, LuaValue(1), LuaValue::nil, LuaValue::nil, LuaValue::nil, &error).isNil());
  EXPECT_TRUE(error.failed);
  EXPECT_FALSE(add.InvokeMethod(obj_, LuaValue(1), LuaValue::nil, &error));
  // The reason is given as text, so a caller can tell a vanished state from an error in the
  // script.
  EXPECT_NE(error.message.find("state is gone"), std::string::npos);
}

}  // namespace
