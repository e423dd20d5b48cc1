/*
 * Takes LuaSvr through start, restart and disposal, and checks the outcome by running Lua text in
 * its main state. The fixture puts two probe binders into the static LuaBindings lists before each
 * test, so the starts made here bind them along with the engine's own types. A null progress
 * callback makes Start complete before it returns; with a callback the work is spread over engine
 * frames, which the test must pump itself.
 */
#include "engine/lua/LuaSvr.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/LogCapture.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "support/EngineTest.h"

namespace {

using engine::LuaBindings;
using engine::LuaBindingSet;
using engine::LuaSvr;

void BindToolkitProbe(engine::LuaRegistry& r) { r.BindStatic("ToolkitProbe").Field("ORDER", 1); }
// Find runs while the binder runs, so SEES_TOOLKIT records whether the Toolkit group had been
// bound by then. The fixture adds the Client binder first, so a true value comes from the order of
// the groups, not of registration.
void BindClientProbe(engine::LuaRegistry& r) {
  // Registered last: may read what earlier groups bound.
  r.BindStatic("ClientProbe").Field("SEES_TOOLKIT", r.Find("ToolkitProbe") != nullptr);
}

class LuaSvrTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    LuaBindings::Add(LuaBindingSet::Client, &BindClientProbe);
    LuaBindings::Add(LuaBindingSet::Toolkit, &BindToolkitProbe);
    LuaBindings::Add(LuaBindingSet::Toolkit, &BindToolkitProbe);  // once is enough
  }
  void TearDown() override {
    // The lists are static and outlive the fixture, so a probe left behind would still be
    // registered for later tests in the same process.
    LuaBindings::Remove(&BindClientProbe);
    LuaBindings::Remove(&BindToolkitProbe);
    EngineTest::TearDown();
  }
  static bool Truthy(LuaSvr& svr, std::string_view code) {
    engine::LuaValue v;
    engine::LuaError e;
    EXPECT_TRUE(svr.mainState()->DoString(code, "probe", &v, &e)) << e.message;
    return v.AsBool();
  }
};

TEST_F(LuaSvrTest, WithoutProgressTheStartFinishesInsideTheCall) {
  LuaSvr svr;
  ASSERT_NE(svr.mainState(), nullptr);
  EXPECT_EQ(svr.mainState()->name(), "main");
  int completions = 0;
  svr.Start(nullptr, [&] { ++completions; }, 0);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(svr.started());
  EXPECT_TRUE(Truthy(svr, "return Transform ~= nil and ToolkitProbe.ORDER == 1 and ClientProbe.SEES_TOOLKIT"));
  EXPECT_EQ(LuaBindings::Get(LuaBindingSet::Toolkit).size(), 1u);

  engine::LogCapture log;
  svr.Start(nullptr, [&] { ++completions; }, 0);
  EXPECT_EQ(completions, 1) << "a started state is not started again";
  EXPECT_TRUE(log.Contains("started already"));
}

TEST_F(LuaSvrTest, WithProgressTheStartSpreadsOverFrames) {
  LuaSvr svr;
  std::vector<int> progress;
  bool done = false;
  svr.Start([&](int p) { progress.push_back(p); }, [&] { done = true; }, 0);
  EXPECT_FALSE(done);
  EXPECT_TRUE(svr.starting());
  // The first report arrives inside Start, before any frame has run.
  EXPECT_EQ(progress.size(), 1u);
  Frames(10);
  EXPECT_TRUE(done);
  ASSERT_GE(progress.size(), 4u);  // engine, toolkit, client steps, then 100
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);
}

TEST_F(LuaSvrTest, TheProxySurvivesSceneLoads) {
  LuaSvr svr;
  engine::GameObject* proxy = svr.proxyObject();
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->name(), "LuaSvrProxy");
  engine::Engine::Instance().DestroyAllExceptSurvivors();
  EXPECT_EQ(engine::GameObject::Find("LuaSvrProxy"), proxy);
}

TEST_F(LuaSvrTest, TheSocketCoreComesWithTheExtensionLibraries) {
  LuaSvr with;
  with.Start(nullptr, nullptr, LuaSvr::kExtensionLibraries);
  EXPECT_TRUE(Truthy(with, "local s = require('socket.core') return type(s.tcp) == 'function'"));
  LuaSvr without;
  without.Start(nullptr, nullptr, LuaSvr::kNone);
  // pcall turns the error raised by require into false, so the chunk returns true only when the
  // module can't be loaded. The other server is still alive here, so its libraries must not show
  // up in this state.
  EXPECT_TRUE(Truthy(without, "return not pcall(require, 'socket.core')"));
}

TEST_F(LuaSvrTest, ARestartBindsAFreshState) {
  LuaSvr svr;
  svr.Start(nullptr, nullptr, 0);
  // A global marks the old state; reading it as nil later proves that the new state shares nothing
  // with it.
  svr.mainState()->DoString("leftover = 1", "x");
  svr.DisposeMainState();
  EXPECT_FALSE(svr.started());
  svr.CreateMainState();
  int completions = 0;
  svr.Start(nullptr, [&] { ++completions; }, 0);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(Truthy(svr, "return leftover == nil and GameObject ~= nil"));
}

TEST_F(LuaSvrTest, AStartCutShortByAResetCanRunAgain) {
  LuaSvr svr;
  bool done = false;
  // The progress callback keeps this start pending, so Reset interrupts it halfway. The second
  // Start passes null and therefore finishes without frames.
  svr.Start([](int) {}, [&] { done = true; }, 0);
  engine::Engine::Instance().Reset();  // destroys the proxy and its routine
  svr.Start(nullptr, [&] { done = true; }, 0);
  EXPECT_TRUE(done);
  EXPECT_TRUE(svr.started());
}

}  // namespace
