/*
 * Checks how values cross between Lua and C++: vectors and other value types, byte strings and
 * callbacks. BindConvTestNatives gives scripts a Conv table whose functions keep what they receive
 * in the globals below or echo it back, so a test can look at a converted value from both sides.
 * These globals outlive a test's Lua state, so TearDown has to empty them.
 */
#include "engine/lua/LuaConv.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LuaTestSupport.h"
#include "engine/log/LogCapture.h"
#include "engine/lua/LuaBinder.h"
#include "foundation/StringBytes.h"

namespace {

using engine::Color;
using engine::LuaValue;
using engine::Quaternion;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using Vantor::StringBytes;

StringBytes gBytes;
// Two slots of one type let a test compare callbacks made from the same Lua function or from
// different ones.
std::function<int(int)> gCallback;
std::function<int(int)> gOther;
std::function<void(const std::string&)> gNotify;

void BindConvTestNatives(engine::LuaRegistry& r) {
  // The parameter and return types of these lambdas choose the conversion under test, so changing
  // a signature changes what is checked.
  r.BindStatic("Conv")
      .Function("Store", [](StringBytes b) { gBytes = std::move(b); })
      .Function("Load", [] { return gBytes; })
      .Function("Size", [](const StringBytes& b) { return b.Size(); })
      .Function("SetCallback", [](std::function<int(int)> f) { gCallback = std::move(f); })
      .Function("SetOther", [](std::function<int(int)> f) { gOther = std::move(f); })
      .Function("GetCallback", [] { return gCallback; })
      .Function("SetNotify", [](std::function<void(const std::string&)> f) { gNotify = std::move(f); })
      .Function("Rotate", [](const Quaternion& q, const Vector3& v) { return q * v; })
      .Function("Echo2", [](const Vector2& v) { return v; })
      .Function("Echo4", [](const Vector4& v) { return v; })
      .Function("EchoColor", [](const Color& c) { return c; })
      .Function("EchoRect", [](const Rect& r) { return r; });
}

class LuaConvTest : public vtest::LuaTest {
 protected:
  // The constructor runs before SetUp, so the list is filled by the time the base fixture's SetUp
  // starts.
  LuaConvTest() { extraBinders_ = {&BindConvTestNatives}; }
  void TearDown() override {
    // The callbacks stand for Lua functions, so they are dropped ahead of the base fixture's
    // teardown and don't reach the next test.
    gCallback = nullptr;
    gOther = nullptr;
    gNotify = nullptr;
    gBytes = StringBytes();
    LuaTest::TearDown();
  }
};

TEST_F(LuaConvTest, ValueTypesCrossBothWays) {
  // Comparing metatables shows that a real Vector2 comes back, not a look-alike table. Color.New
  // without a fourth argument gets alpha 1, and the rectangle's centre is (1 + 3/2, 2 + 4/2) =
  // (2.5, 4).
  Run(R"lua(
    local v = Conv.Echo2(Vector2.New(1, 2))
    assert(getmetatable(v) == getmetatable(Vector2.zero) and v.x == 1 and v.y == 2)
    local w = Conv.Echo4(Vector4.New(1, 2, 3, 4))
    assert(w.w == 4)
    local c = Conv.EchoColor(Color.New(0.5, 0.25, 1))
    assert(c.a == 1 and c.g == 0.25)
    local r = Conv.EchoRect(Rect.New(1, 2, 3, 4))
    assert(r.width == 3 and r.xMax == 4 and r.center == Vector2.New(2.5, 4))
  )lua");
  lua().SetGlobal("q", Quaternion::Euler(10, 20, 30));
  lua().SetGlobal("v", Vector3(1, 2, 3));
  const LuaValue lua_rotated = Run("return q * v");
  const LuaValue native_rotated = Run("return Conv.Rotate(q, v)");
  EXPECT_EQ(*lua_rotated.As<Vector3>(), Quaternion::Euler(10, 20, 30) * Vector3(1, 2, 3));
  // The script's operator and the native function have to give the same rotated vector.
  EXPECT_EQ(*native_rotated.As<Vector3>(), *lua_rotated.As<Vector3>());
  EXPECT_EQ(*Run("return q * Quaternion.Inverse(q)").As<Quaternion>(), Quaternion::identity);
  EXPECT_EQ(*Run("return Quaternion.Euler(10, 20, 30).eulerAngles").As<Vector3>(), Vector3(10, 20, 30));
  // A plain table is not a vector.
  EXPECT_NE(Fail("Conv.Echo2({x = 1, y = 2})").find("(Vector2 expected, got table)"), std::string::npos);
}

TEST_F(LuaConvTest, ValueTypeArithmeticInScripts) {
  // Some values worked out: the dot product is 4 + 10 + 18 = 32, and (3, 4, 0) has length 5 and so
  // normalizes to (0.6, 0.8, 0). Scaling a colour scales alpha too, so red times 0.5 ends in 0.5.
  Run(R"lua(
    local a, b = Vector3.New(1, 2, 3), Vector3.New(4, 5, 6)
    assert(a + b == Vector3.New(5, 7, 9) and b - a == Vector3.New(3, 3, 3))
    assert(a * 2 == Vector3.New(2, 4, 6) and 2 * a == a * 2 and b / 2 == Vector3.New(2, 2.5, 3))
    assert(-a == Vector3.New(-1, -2, -3) and Vector3.Dot(a, b) == 32)
    assert(Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward)
    assert(Vector3.New(3, 4, 0).magnitude == 5 and Vector3.New(3, 4, 0).normalized == Vector3.New(0.6, 0.8, 0))
    local z = Vector3.zero
    z.x = 9
    assert(Vector3.zero.x == 0, "constants are copies")
    assert(tostring(a) == "(1.00, 2.00, 3.00)")
    assert(Color.red * 0.5 == Color.New(0.5, 0, 0, 0.5) and Color.white * Color.red == Color.red)
    assert(Vector2.New(1, 1) * Vector2.New(2, 3) == Vector2.New(2, 3))
    assert(Vector3(1, 2, 3) == a, "the class table constructs")
  )lua");
  EXPECT_NEAR(Run("return Vector3.Angle(Vector3.right, Vector3.up)").AsNumber(), 90.0, 1e-4);
}

TEST_F(LuaConvTest, StringBytesComeFromLuaStrings) {
  // The raw literal leaves the escapes to Lua, which makes four bytes of them. A conversion that
  // stopped at the zero byte would keep just the 'a'.
  Run(R"(Conv.Store("a\0b\255"))");
  ASSERT_FALSE(gBytes.IsNull());
  EXPECT_EQ(*gBytes.bytes, (std::vector<uint8_t>{'a', 0, 'b', 255}));
  EXPECT_EQ(Run(R"(return Conv.Load() == "a\0b\255")").AsBool(), true);
  EXPECT_EQ(Run("return Conv.Size('xyz')").AsNumber(), 3);
  // nil becomes a null value and goes back as nil, so it stays distinct from an empty string.
  Run("Conv.Store(nil)");
  EXPECT_TRUE(gBytes.IsNull());
  EXPECT_TRUE(Run("return Conv.Load()").isNil());
  EXPECT_NE(Fail("Conv.Store({})").find("string expected, got table"), std::string::npos);
}

TEST_F(LuaConvTest, CallbacksFromLuaFunctions) {
  Run(R"lua(
    local function triple(x) return x * 3 end
    Conv.SetCallback(triple)
    Conv.SetOther(triple)
    assert(Conv.GetCallback() == triple, "a callback goes back as the same function")
    Conv.SetNotify(function(s) heard = s end)
  )lua");
  ASSERT_TRUE(gCallback);
  EXPECT_EQ(gCallback(5), 15);
  // The script passed triple twice, which made two separate std::function objects; they count as
  // equal because the Lua function behind them is the same.
  EXPECT_TRUE(engine::LuaCallbackEquals(gCallback, gOther));
  gNotify("hello");
  EXPECT_EQ(Run("return heard").AsString(), "hello");
  Run("Conv.SetOther(function(x) return x * 3 end)");
  EXPECT_FALSE(engine::LuaCallbackEquals(gCallback, gOther)) << "another function, even doing the same";
  // A callable that never came from Lua compares as unequal.
  EXPECT_FALSE(engine::LuaCallbackEquals(gCallback, std::function<int(int)>([](int x) { return x; })));

  engine::LogCapture log;
  Run("Conv.SetCallback(function(x) error('bad ' .. x) end)");
  // The script error is logged, not thrown at the native caller, who gets int's default, 0.
  EXPECT_EQ(gCallback(2), 0) << "a failing callback answers the default";
  EXPECT_TRUE(log.Contains("bad 2"));
  Run("Conv.SetCallback(function(x) return 'text' end)");
  // A result of the wrong type is treated the same way: 'text' is no integer, so 0 comes back and
  // the mismatch is logged.
  EXPECT_EQ(gCallback(1), 0);
  EXPECT_TRUE(log.Contains("integer expected, got string"));

  Run("Conv.SetCallback(nil)");
  // nil arrives as an empty std::function, so native code can test for it before calling.
  EXPECT_FALSE(gCallback);
  // A callback that outlives its state does nothing.
  Run("Conv.SetCallback(function(x) return x end)");
  server_->DisposeMainState();
  // The script function would have returned 7, so 0 shows that it didn't run.
  EXPECT_EQ(gCallback(7), 0);
}

}  // namespace
