// Method references by raw registry numbers: current only while no reference of the state was disposed
// and the state lives, so a freed (and maybe reused) slot is never called.
#include "engine/lua/LuaMethodRef.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <thread>

#include "LuaTestSupport.h"

namespace {

using engine::LuaError;
using engine::LuaFunction;
using engine::LuaMethodRef;
using engine::LuaTable;
using engine::LuaValue;

class LuaMethodRefTest : public vtest::LuaTest {
 protected:
  void SetUp() override {
    vtest::LuaTest::SetUp();
    Run(R"lua(
      Obj = { n = 0 }
      function Obj:Add(k) self.n = self.n + (k or 1) return self.n end
      function Obj:Boom() error("boom") end
    )lua");
    obj_ = lua().GetTable("Obj");
    add_ = obj_.GetFunction("Add");
  }
  double Call(const LuaMethodRef& m, const LuaValue& arg) {
    const LuaValue* args[] = {&arg};
    LuaValue out;
    LuaError error;
    EXPECT_TRUE(m.Call(args, 1, &error, &out)) << error.message;
    return out.AsNumber();
  }

  LuaTable obj_;
  LuaFunction add_;
};

TEST_F(LuaMethodRefTest, StaysCurrentUntilAnyReferenceIsDisposedOrTheStateGoes) {
  LuaMethodRef m(add_, obj_);
  ASSERT_TRUE(m.current());
  EXPECT_EQ(Call(m, LuaValue(2)), 2);
  { LuaTable copy = lua().GetTable("Obj"); }  // the last copy of a reference dying frees only its own slot
  lua().NewTable();
  EXPECT_TRUE(m.current());

  LuaTable sole = lua().NewTable();
  sole.Dispose();  // nobody else named its slot
  EXPECT_TRUE(m.current());

  LuaTable other = lua().NewTable();
  const LuaTable alias = other;
  other.Dispose();  // the alias named that slot: so might a reference held here
  EXPECT_FALSE(m.current());
  m = LuaMethodRef(add_, obj_);
  EXPECT_TRUE(m.current());

  LuaTable offThread = lua().NewTable();
  const LuaTable offAlias = offThread;
  std::thread worker([&] { offThread.Dispose(); });
  worker.join();
  EXPECT_FALSE(m.current());

  m = LuaMethodRef(add_, obj_);
  server_->DisposeMainState();
  EXPECT_FALSE(m.current());
}

TEST_F(LuaMethodRefTest, WithoutATableItIsNeverCurrentAndAMissingMethodIsKnown) {
  EXPECT_FALSE(LuaMethodRef(add_, LuaTable()).current());
  const LuaMethodRef missing(obj_.GetFunction("Nope"), obj_);
  EXPECT_TRUE(missing.current());
  EXPECT_FALSE(missing.hasFunction());
  engine::LuaState other("other");
  EXPECT_FALSE(LuaMethodRef(add_, other.NewTable()).current());
}

TEST_F(LuaMethodRefTest, AFailedCallReportsThroughItsSinkAndKeepsTheStack) {
  const int top = lua_gettop(lua().L());
  const LuaFunction function = obj_.GetFunction("Boom");  // held: the reference keeps nothing alive
  const LuaMethodRef boom(function, obj_);
  LuaValue out(5);
  std::string seen;
  EXPECT_FALSE(boom.CallWith(nullptr, 0, &out, [&](engine::LuaState& s, lua_State* L) {
    LuaError error;
    s.ReportFailedCall(L, &error);
    seen = error.message + (error.traceback.empty() ? "" : " +traceback");
  }));
  EXPECT_NE(seen.find("boom +traceback"), std::string::npos);
  EXPECT_EQ(out.AsNumber(), 5);  // untouched on failure
  LuaError error;
  EXPECT_FALSE(boom.Call(nullptr, 0, &error, nullptr));
  EXPECT_TRUE(error.failed);
  EXPECT_EQ(lua_gettop(lua().L()), top);
}

}  // namespace
