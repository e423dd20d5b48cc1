/*
 * Exercises a whole Lua state: loading text, reporting errors, calls in both directions, recursion
 * and heap limits, other threads and disposal. The fixture binds a few natives under Native that
 * throw, call back or dispose the state while a script is running. Tests run code through the
 * state or the fixture's helpers, then run something ordinary afterwards where it matters that a
 * failure left the state usable. References and the state's owner are checked across disposal,
 * since both can outlast a running call or the state itself.
 */
#include "engine/lua/LuaState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <stdexcept>
#include <string>
#include <thread>

#include "LuaTestSupport.h"
#include "engine/log/LogCapture.h"
#include "engine/lua/LuaBinder.h"

namespace {

using engine::LuaError;
using engine::LuaFunction;
using engine::LuaTable;
using engine::LuaValue;

// Goes by the view's length, so bytecode with zero bytes inside is copied whole.
std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

int gTrackerAlive = 0;
// Counts living instances, so a count of 0 after a throw proves that the native's locals were
// destroyed.
struct Tracker {
  Tracker() { ++gTrackerAlive; }
  ~Tracker() { --gTrackerAlive; }
};

// The natives capture nothing, so DisposeState reaches the server through this pointer, which
// SetUp sets anew for each test.
engine::LuaSvr* gServer = nullptr;

// CallBack and Hold run a script function while their own frame is still active, which the
// recursion, coroutine and debug library tests depend on.
void BindStateTestNatives(engine::LuaRegistry& r) {
  r.BindStatic("Native")
      .Function("Throw",
                [](std::string text) -> int {
                  // Two locals with destructors are alive at the throw. A Lua error that jumped
                  // over this frame would skip both, so the exception has to unwind it first.
                  Tracker held;
                  const std::vector<int> buffer(1000, 7);
                  throw std::runtime_error("native failure: " + text + " " + std::to_string(buffer.size()));
                })
      .Function("Twice", [](int x) { return 2 * x; })
      .Function("CallBack", [](const LuaFunction& f, double x) { return f.Call({LuaValue(x)}).AsNumber(); })
      .Function("DisposeState", [] { gServer->DisposeMainState(); })
      .Function("Hold", [](std::string_view s, const LuaFunction& f) {
        // The callback runs before the copy, so the view must stay readable through whatever the
        // script does meanwhile, a full collection included.
        f.Call({});
        return std::string(s);
      });
}

class LuaStateTest : public vtest::LuaTest {
 protected:
  LuaStateTest() { extraBinders_ = {&BindStateTestNatives}; }
  void SetUp() override {
    LuaTest::SetUp();
    // Only after the base's SetUp, which the fixture relies on to have the server ready.
    gServer = server_.get();
  }
};

TEST_F(LuaStateTest, RunsTextChunksAndAnswersTheFirstResult) {
  LuaValue result;
  EXPECT_TRUE(lua().DoBuffer(Bytes("return 1 + 2, 'ignored'"), "sum", &result));
  EXPECT_EQ(result.AsNumber(), 3);
  // A UTF-8 byte order mark and a first "#" line are text too.
  EXPECT_TRUE(lua().DoBuffer(Bytes("\xEF\xBB\xBFreturn 'bom'"), "bom", &result));
  EXPECT_EQ(result.AsString(), "bom");
}

TEST_F(LuaStateTest, ScriptErrorsAreReportedWithPlaceAndTraceback) {
  LuaError error;
  // Starts as 5, so a nil afterwards shows that the failure cleared it.
  LuaValue result = 5;
  EXPECT_FALSE(lua().DoString("local x = nil\nreturn x.field", "Game", &result, &error));
  EXPECT_TRUE(error.failed);
  EXPECT_TRUE(result.isNil());
  EXPECT_NE(error.message.find("Game"), std::string::npos) << error.message;
  EXPECT_EQ(error.source, "[string \"Game\"]:2: ");
  EXPECT_NE(error.traceback.find("stack traceback"), std::string::npos);

  EXPECT_FALSE(lua().DoString("return +", "Broken", nullptr, &error));
  EXPECT_NE(error.message.find("Broken"), std::string::npos);

  // Without an error slot the failure is a logged warning.
  engine::LogCapture log;
  // With no slot to take the error, the message and its traceback go to the log as one entry.
  EXPECT_FALSE(lua().DoString("error('told you')", "Game"));
  ASSERT_EQ(log.Count(engine::LogType::Warning), 1u);
  EXPECT_TRUE(log.Contains("told you"));
  EXPECT_NE(log.Entries()[0].stackTrace.find("stack traceback"), std::string::npos);

  // Error values that are not strings still give a message.
  EXPECT_FALSE(lua().DoString("error({})", "t", nullptr, &error));
  // An error value without text cannot be shown as it is, so the message names its type instead.
  EXPECT_NE(error.message.find("table"), std::string::npos);
}

TEST_F(LuaStateTest, PrecompiledChunksAreRefusedEverywhere) {
  const LuaValue dump = Run("return string.dump(function() return 42 end)");
  ASSERT_EQ(dump.type(), LuaValue::Type::String);
  const std::string bytecode = dump.AsString();
  // The escape byte opens Lua's binary signature; the check makes sure that the rest of the test
  // really uses bytecode.
  ASSERT_EQ(bytecode[0], '\x1B');

  LuaError error;
  EXPECT_FALSE(lua().DoBuffer(Bytes(bytecode), "dumped", nullptr, &error));
  EXPECT_NE(error.message.find("precompiled chunks are not allowed"), std::string::npos) << error.message;
  // A byte order mark is skipped in text, so the check has to look at what follows it.
  EXPECT_FALSE(lua().DoBuffer(Bytes("\xEF\xBB\xBF" + bytecode), "dumped", nullptr, &error));

  lua().SetGlobal("code", LuaValue(bytecode));
  // The script meets the refusal through each loading function. The reader hands out three bytes
  // and then the remainder, so bytecode arriving in pieces must be recognized as well. Text goes
  // on loading, with or without an environment.
  Run(R"lua(
    local f, msg = loadstring(code)
    assert(f == nil and msg:find("precompiled"), "loadstring")
    f, msg = load(code)
    assert(f == nil and msg:find("precompiled"), "load")
    local parts = { code:sub(1, 3), code:sub(4) }
    f, msg = load(function() return table.remove(parts, 1) end)
    assert(f == nil and msg:find("precompiled"), "load with a reader")
    assert(load("return 7")() == 7 and loadstring("return 8")() == 8, "text still loads")
    local env = { y = 3 }
    assert(load("return y", "chunk", "t", env)() == 3, "load with an environment")
  )lua");
  // A module loader that answers bytecode gets no exception either.
  lua().SetLoader([&](std::string_view) { return std::optional<std::vector<uint8_t>>(Bytes(bytecode)); });
  EXPECT_NE(Fail("require('Dumped')").find("precompiled"), std::string::npos);
}

TEST_F(LuaStateTest, NativeEscapesAreAbsent) {
  // Two loaders are left, package.preload and the loader hook, so require never searches for
  // native libraries. The last line checks that ordinary library functions are still there.
  Run(R"lua(
    assert(os.execute == nil and io.popen == nil and package.loadlib == nil)
    assert(#package.loaders == 2 and package.cpath == "")
    assert(not pcall(require, "ffi"))
    assert(os.time ~= nil and io.open ~= nil and string.format ~= nil and bit.band ~= nil)
  )lua");
}

// The host's own values stay out of scripts' reach: the registry is not handed out, and the upvalues and
// frame slots of natives (their binding record, the arguments they read) cannot be rewritten.
TEST_F(LuaStateTest, TheDebugLibraryCannotReachTheHostsValues) {
  // Native.Twice must still answer 4 after the refused write. Hold is level 2 seen from the
  // callback, but level 3 for setlocal, because pcall adds a frame of its own. Slot 1 is the text
  // argument: had 42 replaced it, the 2000-byte string would have lost its last owner and the
  // following collection could free the bytes that Hold has yet to copy.
  Run(R"lua(
    assert(debug.getregistry == nil and debug.traceback ~= nil and debug.getinfo ~= nil)
    local ok, err = pcall(debug.setupvalue, Native.Twice, 1, "x")
    assert(not ok and err:find("cannot change the upvalues of a native function"), err)
    assert(Native.Twice(2) == 4)
    local f = function() return ok end
    assert(debug.setupvalue(f, 1, "changed") == "ok" and f() == "changed", "Lua functions still may")

    local text = ("abc"):rep(1000)
    local seen
    local kept = Native.Hold(text:sub(1, 2000), function()
      local mine = 1
      assert(debug.setlocal(1, 1, 2) == "mine" and mine == 2, "own frames still may")
      assert(debug.getinfo(2, "S").what == "C")
      seen = select(2, pcall(debug.setlocal, 3, 1, 42))
      collectgarbage("collect")
    end)
    assert(seen:find("cannot change the locals of a native function"), seen)
    assert(kept == text:sub(1, 2000))
  )lua");
}

// Whatever the registry holds, the state finds its owner: it is not kept where a script could write.
TEST_F(LuaStateTest, TheOwnerIsNotKeptInTheRegistry) {
  lua_State* L = lua().L();
  lua_State* thread = lua_newthread(L);
  const int threadRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushnil(L);
  // lua_next needs the previous key on the stack. The value is popped, the key is pushed a second
  // time for lua_rawset to consume, and the original stays for the next step. Assigning to
  // existing keys is allowed during a traversal; adding new ones is not.
  while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushliteral(L, "overwritten");
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  // Coroutines have their own lua_State, so the owner must be found from the main thread and from
  // one of them.
  EXPECT_EQ(engine::LuaState::From(L), &lua());
  EXPECT_EQ(engine::LuaState::From(thread), &lua());
  luaL_unref(L, LUA_REGISTRYINDEX, threadRef);
}

TEST_F(LuaStateTest, RequireGoesThroughTheLoaderHook) {
  // Records every question put to the hook. In the end it holds A.B once: the second require is
  // answered from the loaded modules, and Pre is found in package.preload before the hook is
  // asked.
  std::vector<std::string> asked;
  lua().SetLoader([&](std::string_view module) -> std::optional<std::vector<uint8_t>> {
    asked.emplace_back(module);
    // The chunk receives the module's name as its argument, which the script reads back as m.name.
    if (module == "A.B") return Bytes("local name = ... return { name = name, n = 1 }");
    if (module == "Bad") return Bytes("return +");
    return std::nullopt;
  });
  EXPECT_TRUE(lua().hasLoader());
  Run(R"lua(
    local m = require("A.B")
    assert(m.name == "A.B" and m.n == 1)
    assert(require("A.B") == m, "require keeps the module")
    package.preload["Pre"] = function() return "preloaded" end
    assert(require("Pre") == "preloaded")
  )lua");
  EXPECT_EQ(asked, std::vector<std::string>{"A.B"});
  // An empty answer means that there is no such module, while text that does not compile is
  // reported as a loading error.
  const std::string missing = Fail("require('Missing.Module')");
  EXPECT_NE(missing.find("no script 'Missing.Module' in the script store"), std::string::npos) << missing;
  EXPECT_NE(Fail("require('Bad')").find("error loading module 'Bad'"), std::string::npos);
}

TEST_F(LuaStateTest, GlobalFunctionsAreFoundAndCalled) {
  Run(R"lua(
    function Add(a, b) return a + b end
    Game = { Module = { Name = function() return "deep" end } }
    Obj = { base = 10 }
    function Obj:Sum(a, b, c, d) return self.base + (a or 0) + (b or 0) + (c or 0) + (d or 0) end
  )lua");
  // Dotted names are followed table by table. A missing step, as in Game.Nope.Name, gives an
  // invalid function instead of an error.
  LuaFunction add = lua().GetFunction("Add");
  ASSERT_TRUE(add.valid());
  const LuaValue args[] = {LuaValue(2), LuaValue(40)};
  EXPECT_EQ(add.Call(args).AsNumber(), 42);
  EXPECT_EQ(lua().GetFunction("Game.Module.Name").Call().AsString(), "deep");
  EXPECT_FALSE(lua().GetFunction("Missing").valid());
  EXPECT_FALSE(lua().GetFunction("Obj").valid()) << "a table is not a function";
  EXPECT_FALSE(lua().GetFunction("Game.Nope.Name").valid());

  LuaTable obj = lua().GetTable("Obj");
  LuaFunction sum = obj.GetFunction("Sum");
  // The table goes in as self: 10 + 1 + 2 + 3 + 4 is 20. An empty LuaValue arrives as nil and
  // keeps its position, so the 5 below lands in b and gives 15.
  EXPECT_EQ(sum.CallMethod(obj, 1, 2, 3, 4).AsNumber(), 20);
  EXPECT_EQ(sum.CallMethod(obj).AsNumber(), 10);
  EXPECT_EQ(sum.CallMethod(obj, LuaValue(), 5).AsNumber(), 15);
}

TEST_F(LuaStateTest, ScriptErrorsInCallsGiveNilAndAWarning) {
  Run("function Boom(x) error('boom ' .. x) end");
  engine::LogCapture log;
  EXPECT_TRUE(lua().GetFunction("Boom").Call({LuaValue("now")}).isNil());
  EXPECT_TRUE(log.Contains("boom now"));
  LuaError error;
  // Passing an error slot moves the report there, and the log stays silent.
  EXPECT_TRUE(lua().GetFunction("Boom").Call({LuaValue("quiet")}, &error).isNil());
  EXPECT_TRUE(error.failed);
  EXPECT_NE(error.message.find("boom quiet"), std::string::npos);
  EXPECT_EQ(log.Count("boom quiet"), 0u) << "a caller that takes the error logs it itself";
  EXPECT_EQ(Run("return 1").AsNumber(), 1) << "the state keeps working";
}

TEST_F(LuaStateTest, NativeErrorsBecomeLuaErrorsAfterTheNativeStateIsGone) {
  gTrackerAlive = 0;
  // The message starts with the registered name and ends with 1000, the size of the buffer that
  // was alive at the throw. A missing argument is told apart from one of the wrong type: "no
  // value" against "string".
  Run(R"lua(
    local ok, msg = pcall(Native.Throw, "x")
    assert(not ok and msg:find("Native.Throw: native failure: x 1000", 1, true), msg)
    ok, msg = pcall(Native.Twice, "nope")
    assert(not ok and msg:find("bad argument #1 to 'Native.Twice' (integer expected, got string)", 1, true), msg)
    ok, msg = pcall(Native.Twice)
    assert(not ok and msg:find("bad argument #1 to 'Native.Twice' (integer expected, got no value)", 1, true), msg)
    assert(Native.Twice("4") == 8, "numeric strings convert, as in the Lua C API")
    assert(Native.Twice(21) == 42)
  )lua");
  EXPECT_EQ(gTrackerAlive, 0) << "the native's C++ objects were destroyed before the Lua error";
  // Raised from a script line, the message names that line.
  const std::string message = Fail("\n\nNative.Twice('a')");
  EXPECT_EQ(message.rfind("[string \"test\"]:3: bad argument", 0), 0u) << message;
}

TEST_F(LuaStateTest, CallsBackIntoLuaFromNativesAndCoroutines) {
  // Inside the coroutine, x is 1 and a is 10, which gives 11. When the callback fails, the error
  // does not travel on through the native: Call answers nil, AsNumber makes it 0, and the
  // coroutine finishes normally.
  Run(R"lua(
    assert(Native.CallBack(function(x) return x * 3 end, 2) == 6)
    local co = coroutine.create(function(a)
      local r = Native.CallBack(function(x) return x + a end, 1)
      coroutine.yield(r)
      return Native.CallBack(function(x) error("inner") end, 1)
    end)
    local ok, first = coroutine.resume(co, 10)
    assert(ok and first == 11, tostring(first))
    ok, first = coroutine.resume(co)
    assert(ok and first == 0, "a failing callback answers nil, read as 0")
  )lua");
}

// Recursion that runs through native frames ends in a Lua error the script can catch, not in a crash at
// the end of the thread's stack: through the host's natives (counted), through the library's functions that
// call scripts back (checked against the native stack), and on the Lua stack alone. Afterwards the state
// works as before.
TEST_F(LuaStateTest, RunawayRecursionEndsInALuaError) {
  // Callbacks made by the host swallow their errors into the log, so for them this is the only
  // place where the limit shows.
  engine::LogCapture log;
  struct Case {
    const char* name;
    const char* recursion;  // defines f, which recurses; the test calls it protected
    const char* error;  // raised to the caller, or for the host's callbacks, which log their failures: logged
  };
  // The first case meets the host's own count of 200 nested calls; the others end in Lua's stack
  // overflow. In wrap, sort and the rest, the library's C code calls the script back, so every
  // level uses native stack. Only __index recurses without leaving Lua functions.
  const Case cases[] = {
      {"native callback", "function f() return Native.CallBack(f, 1) end", "script calls nest deeper than 200"},
      {"resume", "function f() local ok, e = coroutine.resume(coroutine.create(f)) if not ok then error(e, 0) end end",
       "stack overflow"},
      {"wrap", "function f() coroutine.wrap(f)() end", "stack overflow"},
      {"gsub", "function f() string.gsub('a', 'a', f) end", "stack overflow"},
      {"gsub method", "function f() return ('a'):gsub('a', f) end", "stack overflow"},
      {"format", "local t = setmetatable({}, {__tostring = function(t) return string.format('%s', t) end}) "
                 "function f() return string.format('%s', t) end", "stack overflow"},
      {"print", "local t = setmetatable({}, {__tostring = function(t) print(t) return '' end}) function f() print(t) end",
       "stack overflow"},
      {"load", "function f() load(function() f() end) end", "stack overflow"},
      {"sort", "function f() table.sort({1, 2, 3}, function(a, b) f() return a < b end) end", "stack overflow"},
      {"__index", "local t = setmetatable({}, {__index = function(t, k) return t[k] end}) function f() return t.x end",
       "stack overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.recursion);
    const std::string message = Run("local ok, e = pcall(f) return ok and 'returned' or tostring(e)").AsString();
    // The recursion may end without an error at the top, when an inner callback logged it; then
    // the log has to hold the text.
    if (message == "returned") {
      EXPECT_TRUE(log.Contains(c.error));
    } else {
      EXPECT_NE(message.find(c.error), std::string::npos) << message;
    }
    // A collection and a fresh callback after each case show that neither the heap nor the nesting
    // count was left damaged.
    EXPECT_EQ(Run("collectgarbage() return Native.CallBack(function(x) return x + 1 end, 1)").AsNumber(), 2);
  }
  // The guarded wrap behaves as the library's: values in and out, errors raised, a native body refused.
  Run(R"lua(
    local w = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
    assert(w(1) == 2 and w(5) == 10)
    local ok, e = pcall(w)
    assert(not ok and tostring(e):find("dead coroutine"), tostring(e))
    ok, e = pcall(coroutine.wrap(function() error("inside", 0) end))
    assert(not ok and e == "inside", tostring(e))
    assert(not pcall(coroutine.wrap, print))
  )lua");
  // The native count is back to zero: a callback nested a few levels still runs.
  Run("local function g(n) if n == 0 then return 0 end return Native.CallBack(function() return g(n - 1) end, 0) + 1 end "
      "assert(g(100) == 100)");
}

// A state's heap has a limit: a script that keeps what it allocates gets "not enough memory", and once that
// is garbage the state goes on.
TEST_F(LuaStateTest, TheHeapLimitEndsGrowthInALuaError) {
  // The limit is set 64 MiB above what the state uses now, so the result does not depend on how
  // much the libraries take.
  lua().SetHeapLimit(lua().HeapBytes() + (size_t{64} << 20));
  // Appending i makes each string of about 1 MiB distinct; equal ones would be shared and use no
  // more memory. Growth therefore stops below 64 items. The table is dropped and collected before
  // tostring runs, which leaves room for the result.
  const std::string message = Run(R"lua(
    local kept = {}
    local ok, e = pcall(function() for i = 1, 1e6 do kept[i] = string.rep("x", 1048576) .. i end end)
    assert(not ok and #kept > 10 and #kept < 64, #kept)
    kept = nil
    collectgarbage()
    return tostring(e)
  )lua").AsString();
  EXPECT_NE(message.find("not enough memory"), std::string::npos) << message;
  // Far below the limit again, so the memory was really given back.
  EXPECT_LT(lua().HeapBytes(), size_t{16} << 20);
  EXPECT_EQ(Run("return #string.rep('y', 1048576)").AsNumber(), 1048576);
  lua().SetHeapLimit(engine::LuaState::kDefaultHeapLimit);
}

TEST_F(LuaStateTest, OtherThreadsAreRefused) {
  Run("function F() return 1 end");
  LuaFunction f = lua().GetFunction("F");
  engine::LogCapture log;
  // Both start out as the opposite of what is expected, so values left untouched would fail the
  // checks.
  bool ran = true;
  LuaValue called = 1;
  std::thread worker([&] {
    // Four accesses from the worker, each refused with a log entry: running text, calling a
    // reference, asking for the raw state and looking up a function.
    ran = lua().DoString("x = 1", "bg");
    called = f.Call();
    EXPECT_EQ(lua().L(), nullptr);
    EXPECT_FALSE(lua().GetFunction("F").valid());
  });
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(called.isNil());
  EXPECT_GE(log.Count("Can't access lua in bg thread"), 4u);
  // Looked up back on the main thread: the refused chunk never ran.
  EXPECT_TRUE(lua().GetGlobal("x").isNil());
}

TEST_F(LuaStateTest, RawStateOperations) {
  lua_State* L = lua().L();
  ASSERT_NE(L, nullptr);
  lua_pushstring(L, "v1.2");
  lua_setglobal(L, "PkgVersion");
  EXPECT_EQ(Run("return PkgVersion").AsString(), "v1.2");
  // A thousand small tables become garbage, enough to show in the count, which Lua gives in
  // kilobytes.
  Run("junk = {} for i = 1, 1000 do junk[i] = { i } end junk = nil");
  const int before = lua_gc(L, LUA_GCCOUNT, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), before);
}

TEST_F(LuaStateTest, DisposedStateLeavesReferencesInert) {
  Run("T = { a = 1 } function F() return 2 end");
  LuaTable t = lua().GetTable("T");
  LuaFunction f = lua().GetFunction("F");
  // Read while the state exists; after disposal there is none to ask.
  const uint64_t generation = lua().generation();
  EXPECT_EQ(t.generation(), generation);
  server_->DisposeMainState();
  EXPECT_EQ(server_->mainState(), nullptr);
  EXPECT_FALSE(t.valid());
  EXPECT_FALSE(f.valid());
  // Every operation on a dead reference answers quietly: nil, false, or an error in the caller's
  // slot.
  EXPECT_TRUE(t.Get("a").isNil());
  EXPECT_FALSE(t.Set("a", 3));
  LuaError error;
  EXPECT_TRUE(f.Call({}, &error).isNil());
  EXPECT_TRUE(error.failed);

  // A new state starts anew; the old references stay inert and never equal the new ones.
  server_->CreateMainState();
  server_->Start(nullptr, nullptr, 0);
  ASSERT_TRUE(server_->started());
  EXPECT_NE(lua().generation(), generation);
  Run("T = { a = 1 }");
  LuaTable fresh = lua().GetTable("T");
  EXPECT_FALSE(fresh == t);
  // The new state may have given the same slot numbers out again. Letting go of the old references
  // now must not free one of them, so the fresh table still has to read 1.
  t.Dispose();
  f = LuaFunction();
  EXPECT_EQ(fresh.Get("a").AsNumber(), 1);
}

TEST_F(LuaStateTest, DisposingDuringACallClosesWhenTheCallReturns) {
  Run("function Restart() Native.DisposeState() return 'finished' end");
  LuaFunction restart = lua().GetFunction("Restart");
  engine::LuaState* old = &lua();
  // The state is disposed in the middle of this call, yet the script runs to its end and its
  // result arrives. The server forgets the state at once, while closing it waits until no call is
  // using it.
  EXPECT_EQ(restart.Call().AsString(), "finished");
  EXPECT_EQ(server_->mainState(), nullptr);
  EXPECT_FALSE(restart.valid());
  (void)old;
  Frames(2);  // the retired state is dropped by the server's frame work
}

}  // namespace
