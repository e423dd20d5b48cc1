/*
 * Takes the script host through its life: start the Lua state, queue or read script bundles,
 * Initiate, fetch scripts, destroy the state and start again. A bundle named before Initiate waits
 * in a queue, one named later is read at once, so the order of LoadLuaBundle and Initiate decides
 * what a test sees. The scripts are one-line Lua sources whose returned tables or globals carry
 * the result back to the expectations. Checks that a client log line is present are guarded by
 * kClientLogOn; checks that a line is absent run either way.
 */
#include "script_host/LuaManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/LogCapture.h"
#include "resources/BundleManager.h"
#include "script_host/ScriptHostFixture.h"
#include "support/ClientLog.h"

using engine::LogCapture;
using engine::LuaValue;
using vtest::Bytes;

namespace {

class LuaManagerTest : public vtest::ScriptHostTest {};

TEST_F(LuaManagerTest, StartInitStartsTheStateOnce) {
  LogCapture log;
  EXPECT_FALSE(Host_().CanLoad());
  Host_().StartInit();
  EXPECT_TRUE(Host_().CanLoad());
  // The second start must change nothing: the counts of one below show that the start did not run
  // again.
  Host_().StartInit();
  EXPECT_TRUE(Host_().CanLoad());
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("Start init LuaState"), 1u);
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("Finish init LuaState"), 1u);
  EXPECT_FALSE(log.Contains("started already"));
  // The client classes are bound, the socket module opened.
  EXPECT_EQ(Run("return type(Lua.IsNull)").AsString(), "function");
  EXPECT_EQ(Run("return type(require('socket.core'))").AsString(), "table");
}

TEST_F(LuaManagerTest, BundlesQueuedBeforeTheStoreAreReadAtInitiateLaterOnesAtOnce) {
  // Both bundles are offered before the host starts, so they differ only in whether LoadLuaBundle
  // comes before or after Initiate.
  fetcher_.Put("lua_early", WriteScripts("lua_early", {Script("early", "return { v = 'early' }")}));
  fetcher_.Put("lua_late", WriteScripts("lua_late", {Script("late", "return { v = 'late' }")}));
  UseFetcher(fetcher_);
  StartHost();

  Host_().LoadLuaBundle("lua_early");
  EXPECT_FALSE(Host_().HasScriptStore());
  EXPECT_EQ(Host_().PendingBundles(), std::vector<std::string>{"lua_early"});
  Host_().LoadLuaBundles();  // no store yet: the queue stays
  EXPECT_EQ(Host_().PendingBundles().size(), 1u);

  LogCapture log;
  Host_().Initiate();
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("LuaManager Initiate"));
  EXPECT_TRUE(Host_().PendingBundles().empty());
  EXPECT_EQ(Host_().Fetch("early").Get("v").AsString(), "early");
  EXPECT_FALSE(BundleManager::Instance().IsLoaded("lua_early"));  // the store keeps its own copies

  Host_().LoadLuaBundle("lua_late");
  EXPECT_EQ(Host_().Fetch("late").Get("v").AsString(), "late");

  // With the store in place the name is looked up right away, so the unknown bundle is reported
  // here and not at a later Initiate.
  Host_().LoadLuaBundle("lua_missing");
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No lua bundle for lua_missing"));
}

TEST_F(LuaManagerTest, RequireWithDotsAndFetchIgnoreLetterCase) {
  // Main asks for A.B, and the dot has to become the slash of A/B: 7 comes back and Main returns 7
  // + 1 = 8.
  StartWithScripts("lua_main", {Script("A/B", "return { v = 7 }"),
                                Script("Main", "local m = require('A.B') return { v = m.v + 1 }"),
                                Script("Network/NetworkManager", "return { n = 1 }")});
  Host_().LoadLuaBundle("lua_main");
  Host_().Initiate();
  EXPECT_EQ(Host_().Fetch("a/b").Get("v").AsNumber(), 7);
  EXPECT_EQ(Host_().Fetch("Main").Get("v").AsNumber(), 8);
  EXPECT_EQ(Host_().Fetch("network/networkmanager").Get("n").AsNumber(), 1);
}

TEST_F(LuaManagerTest, EveryFetchRunsTheScriptAnew) {
  // Runs is a global and outlives the chunk, going from nil to 1 to 2, while the returned table is
  // new on each run.
  StartWithScripts("lua_x", {Script("Counter", "Runs = (Runs or 0) + 1 return {}")});
  Host_().LoadLuaBundle("lua_x");
  Host_().Initiate();
  const engine::LuaTable a = Host_().Fetch("Counter");
  const engine::LuaTable b = Host_().Fetch("Counter");
  ASSERT_TRUE(a.valid() && b.valid());
  EXPECT_FALSE(a == b);
  EXPECT_EQ(lua().GetGlobal("Runs").AsNumber(), 2);
}

// A module that gave its chunk an environment of its own runs in the globals again at the next fetch.
TEST_F(LuaManagerTest, EveryFetchStartsInTheGlobals) {
  // Runs is counted before setfenv swaps the environment. If the empty table were still in force
  // at the second fetch, the chunk would find no setfenv there and fail, and the global Runs would
  // stay at 1.
  StartWithScripts("lua_env", {Script("Hermit", "Runs = (Runs or 0) + 1 setfenv(1, {}) return {}")});
  Host_().LoadLuaBundle("lua_env");
  Host_().Initiate();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Host_().Fetch("Hermit").valid());
  EXPECT_EQ(lua().GetGlobal("Runs").AsNumber(), 3);
}

TEST_F(LuaManagerTest, MissingScriptsAndFailingChunksAnswerNone) {
  // One script per outcome: Broken does not compile, Raises fails while running, Number returns
  // something other than a table, and Fn returns a function.
  StartWithScripts("lua_x", {Script("Broken", "return {"), Script("Raises", "error('boom')"),
                             Script("Number", "return 5"), Script("Fn", "return function() return 3 end")});
  Host_().LoadLuaBundle("lua_x");
  Host_().Initiate();
  LogCapture log;
  EXPECT_FALSE(Host_().Fetch("Nope").valid());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No lua in bundle: Nope"));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No lua: Nope"));
  EXPECT_FALSE(Host_().Fetch("Broken").valid());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to do LuaState.DoTable: Broken"));
  EXPECT_FALSE(Host_().Fetch("Raises").valid());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to do LuaState.DoTable: Raises"));
  EXPECT_FALSE(Host_().Fetch("Number").valid());  // not a table: none, nothing logged
  EXPECT_FALSE(log.Contains("DoTable: Number"));

  const LuaManager::Bytes fn = Host_().GetBytes("Fn");
  ASSERT_NE(fn, nullptr);
  // DoFunction runs the chunk and answers the function it returned; Call then runs that function,
  // which gives 3.
  EXPECT_EQ(Host_().DoFunction(*fn, "Fn").Call().AsNumber(), 3);
  // GetBytes does not compile anything, so Broken still has bytes; the error shows up when
  // DoFunction loads them.
  const LuaManager::Bytes broken = Host_().GetBytes("Broken");
  EXPECT_FALSE(Host_().DoFunction(*broken, "Broken").valid());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to do LuaState.DoFunction: Broken"));
}

TEST_F(LuaManagerTest, ScriptKeys) {
  // The key is the text between the lua2 folder and the last dot, letter case kept:
  // x/lua2/a.b.bytes gives a.b. Without the folder, or without a dot after it, the key is empty;
  // the dot in a.b/lua2/c stands before the folder and does not count.
  const std::pair<const char*, const char*> cases[] = {
      {"Assets/HotRes/lua2/network/networkmanager.bytes", "network/networkmanager"},
      {"Assets/HotRes/lua2/Game.bytes", "Game"},
      {"x/lua2/a.b.bytes", "a.b"},
      {"x/lua2/y/lua2/z.bytes", "y/lua2/z"},  // after the first marker
      {"Assets/HotRes/other/a.bytes", ""},
      {"x/lua2/noextension", ""},
      {"a.b/lua2/c", ""},
  };
  for (const auto& [entry, key] : cases) EXPECT_EQ(LuaManager::ScriptKey(entry), key) << entry;
}

TEST_F(LuaManagerTest, GlobalsArePushedInOrderAndEachNameOnce) {
  StartHost();
  LogCapture log;
  Host_().AddGlobalValue("SERVER", "first");
  Host_().AddGlobalValue("UID", "42");
  // A repeated name is logged and dropped, so the first value is the one that reaches Lua.
  Host_().AddGlobalValue("SERVER", "second");
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("global value added twice: SERVER"));
  Host_().Initiate();
  EXPECT_EQ(lua().GetGlobal("SERVER").AsString(), "first");
  EXPECT_EQ(lua().GetGlobal("UID").AsString(), "42");

  Host_().ClearGlobalValues();
  Host_().AddGlobalValue("SERVER", "third");  // allowed again after a clear
  // Initiate may run again on a live state; this run overwrites SERVER, which goes from first to
  // third.
  Host_().Initiate();
  EXPECT_EQ(lua().GetGlobal("SERVER").AsString(), "third");
}

TEST_F(LuaManagerTest, AMissedGlobalFunctionStaysMissedUntilTheStateIsDestroyed) {
  StartHost();
  Run("Calls = 0");
  // Later does not exist yet. The call passes quietly, but the miss is remembered, so defining the
  // function afterwards does not help and Calls stays 0.
  Host_().CallMyFuntion("Later", {LuaValue(1)});
  Run("function Later(n) Calls = Calls + n end");
  Host_().CallMyFuntion("Later", {LuaValue(1)});
  EXPECT_EQ(lua().GetGlobal("Calls").AsNumber(), 0);

  Run("function Now(n) Calls = Calls + n end");
  // Now is defined before its first call, so both calls arrive: 2 + 3 = 5.
  Host_().CallMyFuntion("Now", {LuaValue(2)});
  Host_().CallMyFuntion("Now", {LuaValue(3)});
  EXPECT_EQ(lua().GetGlobal("Calls").AsNumber(), 5);

  // Destroying the state drops the remembered misses along with the Lua globals, so Calls and
  // Later are set up again below.
  Host_().DestroyLuaState();
  StartHost();
  Run("Calls = 0 function Later(n) Calls = Calls + n end");
  Host_().CallMyFuntion("Later", {LuaValue(4)});
  EXPECT_EQ(lua().GetGlobal("Calls").AsNumber(), 4);
}

TEST_F(LuaManagerTest, DestroyLuaStateResetsTheHostButKeepsTheGlobals) {
  // The script copies the global G into its table, so the last expectation shows that G was pushed
  // into the new state too.
  StartWithScripts("lua_x", {Script("Game", "return { ok = G }")});
  Host_().AddGlobalValue("G", "kept");
  Host_().LoadLuaBundle("lua_x");
  Host_().Initiate();
  ASSERT_NE(Host_().GetBytes("Game"), nullptr);
  Host_().LoadLuaBundle("lua_queued_never");  // read at once (store exists) and missing: not queued
  Host_().DestroyLuaState();

  // Created after the fetch and the destroy above, so the log line expected below comes from the
  // GetBytes that follows.
  LogCapture log;
  EXPECT_FALSE(Host_().CanLoad());
  EXPECT_FALSE(Host_().HasScriptStore());
  EXPECT_TRUE(Host_().PendingBundles().empty());
  EXPECT_EQ(Host_().GetBytes("Game"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No lua in bundle: Game"));
  ASSERT_NE(Host_().mainState(), nullptr);
  EXPECT_FALSE(Host_().mainState()->hasLoader());  // the next StartInit installs it

  Host_().LoadLuaBundle("lua_x");  // no store: queued for the next Initiate
  StartHost();
  EXPECT_TRUE(Host_().mainState()->hasLoader());
  Host_().Initiate();
  EXPECT_EQ(Host_().Fetch("Game").Get("ok").AsString(), "kept");
}

TEST_F(LuaManagerTest, LuaGCRunsAFullCollection) {
  StartHost();
  // The table's values are weak and nothing else refers to the inner table, so a full collection
  // has to empty the slot.
  Run("Weak = setmetatable({}, { __mode = 'v' }) Weak[1] = {}");
  Host_().LuaGC();
  EXPECT_EQ(Run("return Weak[1] == nil").AsBool(), true);
}

}  // namespace
