/*
 * Runs the recogniser and the guide facade together with Lua scripts inside a script host. In one
 * direction, fed touches become gestures, the handler component forwards them to methods of a Lua
 * module, and the module notes them in the global `Calls`. In the other, a script starts a guide
 * through the facade and its Lua function is called back with the result. The classes are
 * registered before the host starts, and facade and manager are cleared while it is still up.
 */
#include "input_guide/InputGuideBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputFeed.h"
#include "engine/log/LogCapture.h"
#include "engine/lua/LuaBindings.h"
#include "input_guide/GuideManager.h"
#include "input_guide/GuideManagerWrapper.h"
#include "input_guide/InputGuideComponents.h"
#include "input_guide/InputAction.h"
#include "input_guide/InputManager.h"
#include "input_guide/SimpleInputHandler.h"
#include "script_host/ScriptHostFixture.h"
#include "support/ClientLog.h"

namespace {

using engine::InputFeed;

// Records every gesture method the handler calls, with its arguments.
const char* kHandler = R"lua(
  local M = {}
  function M:Awake() Calls = {} end
  local function record(name, ...)
    local parts = { name }
    for _, v in ipairs({ ... }) do parts[#parts + 1] = tostring(v) end
    Calls[#Calls + 1] = table.concat(parts, ' ')
  end
  for _, name in ipairs({ 'Click', 'Drag', 'DragExit', 'Press', 'Click2', 'Drag2', 'DragExit2' }) do
    M[name] = function(self, ...) record(name, ...) end
  end
  return M
)lua";

class InputGuideBindingsTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    // Comes before the host is started below, so that the classes are known when the scripts that
    // use them are loaded.
    RegisterInputGuideBindings();
    RegisterInputGuideComponents();
    // The manager is one instance for the whole process, so a guide left by an earlier test would
    // still be running here.
    Guide::GuideManager::Instance().ResetForTests();
    StartWithScripts("lua_input", {Script("Input/Handler", kHandler)});
    Host_().LoadLuaBundle("lua_input");
    Host_().Initiate();
  }
  void TearDown() override {
    // The facade may still hold a Lua function as its callback, so it has to let go before the
    // script host shuts down.
    GuideManagerWrapper::DestroyAll();
    Guide::GuideManager::Instance().ResetForTests();
    // Takes out the binder added in SetUp, so that fixtures run later in the same process do not
    // inherit it.
    engine::LuaBindings::Remove(&BindInputGuideClasses);
    vtest::ScriptHostTest::TearDown();
  }

  // The recogniser and the script handler on one object, as the map carries them.
  SimpleInputHandler* MakeHandler() {
    engine::GameObject* go = engine::GameObject::Create("Map");
    // Components added to an inactive object do not wake up yet. The handler thus wakes with its
    // module name set and the recogniser already beside it, which it needs in order to attach
    // itself.
    go->SetActive(false);
    input_ = go->AddComponent<InputManager>();
    auto* handler = go->AddComponent<SimpleInputHandler>();
    handler->lua = "Input/Handler";
    go->SetActive(true);
    Frames(1);
    return handler;
  }
  // Joins the recorded calls in order, for example "Press 10 20,Drag 60 20,DragExit": method name
  // first, then its arguments.
  std::string Calls() { return Run("return table.concat(Calls, ',')").AsString(); }

  InputManager* input_ = nullptr;
};

TEST_F(InputGuideBindingsTest, TheHandlerAttachesWhenCreatedAndForwardsTheGesturesScriptsUse) {
  SimpleInputHandler* handler = MakeHandler();
  EXPECT_EQ(input_->inputHandler(), handler);
  InputFeed::TouchBegin(0, {10, 20});
  Frames(1);
  InputFeed::TouchMove(0, {60, 20});
  Frames(1);
  InputFeed::TouchEnd(0, {60, 20});
  Frames(1);
  // The single move from x = 10 to 60 covers 50 pixels, far enough for a drag, so lifting the
  // finger gives DragExit and no Click. DragExit passes no position.
  EXPECT_EQ(Calls(), "Press 10 20,Drag 60 20,DragExit");

  Run("Calls = {}");
  // From here on the actions go straight to the handler, without touches or recogniser, so this
  // part tests the forwarding alone.
  IA_TwoPointDrag drag;
  drag.pos0 = {1, 2};
  drag.pos1 = {3, 4};
  handler->AddInputAction(drag);
  handler->AddInputAction(IA_TwoPointDragExit());
  handler->AddInputAction(IA_TwoPointClick());
  handler->AddInputAction(IA_OnePointClick({5, 6}));
  // Double clicks and the debug tool do not reach the script.
  handler->AddInputAction(IA_OnePointDoubleClick({7, 8}));
  handler->AddInputAction(IA_TwoPointDoubleClick());
  handler->AddInputAction(IA_ShowDebugTool());
  EXPECT_EQ(Calls(), "Drag2 1 2 3 4,DragExit2,Click2,Click 5 6");
}

TEST_F(InputGuideBindingsTest, ScriptsDetachAndReattachTheHandler) {
  SimpleInputHandler* handler = MakeHandler();
  Run("H = GameObject.Find('Map'):GetComponent('SimpleInputHandler')");
  Run("H:AttachInput(false)");
  // Detaching empties the recogniser's handler slot; it does not merely mute the handler.
  EXPECT_EQ(input_->inputHandler(), nullptr);
  Run("H:AttachInput(true)");
  EXPECT_EQ(input_->inputHandler(), handler);
  // `H` is a global, so it would keep the script's reference to the component until the Lua state
  // closes.
  Run("H = nil");
}

TEST_F(InputGuideBindingsTest, ScriptsStartAGuideThroughTheFacadeAndHearItsTimeOut) {
  engine::LogCapture log;
  Run(R"lua(
    Result = nil
    GuideManagerWrapper.Instance:ActiveGuide('intro', '[{"type":0,"path":"Nowhere/Btn"}]',
                                             function(r) Result = r end, 0)
  )lua");
  EXPECT_TRUE(Guide::GuideManager::Instance().InGuide());
  // No "GuideUIRoot.prefab" in these bundles: the guide runs on a bare root.
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Cannot make the guide root from GuideUIRoot.prefab"));
  EXPECT_NE(engine::GameObject::Find("GuideBehaviour"), nullptr);
  // Three frames of 0.05 make 0.15, enough for the first retry, where a limit of 0 expires.
  Frames(3, 0.05f);
  EXPECT_EQ(Run("return Result").AsNumber(), 2);
  EXPECT_TRUE(Run("return GuideManagerWrapper.Instance == GuideManagerWrapper.Instance").AsBool());
  // Text that cannot be read makes the C++ call return false, but reaches a script as an error
  // that names JSON.
  const std::string error = Fail("GuideManagerWrapper.Instance:ActiveGuide('x', 'not json', function() end, 1)");
  EXPECT_NE(error.find("JSON"), std::string::npos) << error;
  Run("GuideManagerWrapper.Instance:LostConnection()");
  EXPECT_FALSE(Guide::GuideManager::Instance().InGuide());
}

// A guide that the time-out callback starts is the one that runs afterwards: the reset of the guide that
// timed out does not take it along.
TEST_F(InputGuideBindingsTest, AGuideStartedFromTheTimeOutCallbackRuns) {
  // The first guide has a limit of 0.2 and starts the second, with a limit of 1, from inside its
  // own time-out callback. Neither path exists, so both can end only by timing out.
  Run(R"lua(
    Results = {}
    GuideManagerWrapper.Instance:ActiveGuide('first', '[{"type":0,"path":"Nowhere/A"}]', function(r)
      Results[#Results + 1] = 'first ' .. r
      GuideManagerWrapper.Instance:ActiveGuide('second', '[{"type":0,"path":"Nowhere/B"}]', function(r2)
        Results[#Results + 1] = 'second ' .. r2
      end, 1)
    end, 0.2)
  )lua");
  // 6 * 0.05 = 0.3: past the first limit of 0.2, but far short of the second guide's limit of 1.
  Frames(6, 0.05f);
  EXPECT_EQ(Run("return table.concat(Results, ',')").AsString(), "first 2");
  EXPECT_TRUE(Guide::GuideManager::Instance().InGuide());
  // Destroyed objects may go only when a frame ends, so the new root is looked for again after a
  // few frames have run.
  Frames(4);
  EXPECT_TRUE(Guide::GuideManager::Instance().InGuide()) << "the new guide's root survives the frame";
  EXPECT_NE(engine::GameObject::Find("GuideBehaviour"), nullptr);
  // 22 * 0.05 = 1.1, which by itself exceeds the second guide's limit.
  Frames(22, 0.05f);
  EXPECT_EQ(Run("return table.concat(Results, ',')").AsString(), "first 2,second 2");
  EXPECT_FALSE(Guide::GuideManager::Instance().InGuide());
}

// A drag whose end the recogniser never saw (a guide had switched it off) does not spoil the next tap.
TEST_F(InputGuideBindingsTest, ATapAfterADragEndedUnseenIsAClick) {
  MakeHandler();
  InputFeed::TouchBegin(0, {10, 20});
  Frames(1);
  InputFeed::TouchMove(0, {60, 20});
  Frames(1);
  input_->SetEnabled(false);  // as a guide step does
  InputFeed::TouchEnd(0, {60, 20});
  Frames(1);
  input_->SetEnabled(true);
  // One second of frames, so that the next touch is not taken for the second tap of a double
  // click.
  Frames(20, 0.05f);
  InputFeed::TouchBegin(0, {100, 100});
  Frames(1);
  InputFeed::TouchEnd(0, {100, 100});
  Frames(1);
  // The first drag gets no DragExit, since its end was not seen. Had its state survived, lifting
  // the second touch would have given DragExit in place of Click.
  EXPECT_EQ(Calls(), "Press 10 20,Drag 60 20,Press 100 100,Click 100 100");
}

}  // namespace
