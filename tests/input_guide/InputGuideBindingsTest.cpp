#include "input_guide/InputGuideBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/input/InputFeed.h"
#include "engine/log/LogCapture.h"
#include "engine/lua/LuaBindings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/ui/UICamera.h"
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

// The game's own tap handling: the first `Chain` taps start the guide `NextGuide`, as a tutorial chains its
// guides.
const char* kChainingHandler = R"lua(
  local M = {}
  function M:Click(x, y)
    Taps = Taps + 1
    if Taps <= Chain then
      GuideManagerWrapper.Instance:ActiveGuide('next', NextGuide, function(r) NextResult = r end, -1)
    end
  end
  return M
)lua";

// A script on the guide pointer's template: the pointer's first showing starts the guide `PointerGuide`.
const char* kPointerScript = R"lua(
  local M = {}
  function M:Awake()
    Pointers = (Pointers or 0) + 1
    if PointerGuide == nil then return end
    local json = PointerGuide
    PointerGuide = nil
    GuideManagerWrapper.Instance:ActiveGuide('from the pointer', json, function(r) Heard[#Heard + 1] = 'inner ' .. r end, 7)
  end
  function M:OnDestroy() Pointers = Pointers - 1 end
  return M
)lua";

class InputGuideBindingsTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    RegisterInputGuideBindings();
    RegisterInputGuideComponents();
    engine::RegisterPhysicsComponents();
    Guide::GuideManager::Instance().ResetForTests();
    StartWithScripts("lua_input", {Script("Input/Handler", kHandler), Script("Input/Chaining", kChainingHandler),
                                    Script("Input/Pointer", kPointerScript)});
    Host_().LoadLuaBundle("lua_input");
    Host_().Initiate();
  }
  void TearDown() override {
    GuideManagerWrapper::DestroyAll();
    Guide::GuideManager::Instance().ResetForTests();
    engine::LuaBindings::Remove(&BindInputGuideClasses);
    vtest::ScriptHostTest::TearDown();
  }

  // The recogniser and the script handler on one object, as the map carries them.
  SimpleInputHandler* MakeHandler(const char* module = "Input/Handler") {
    engine::GameObject* go = engine::GameObject::Create("Map");
    go->SetActive(false);
    input_ = go->AddComponent<InputManager>();
    auto* handler = go->AddComponent<SimpleInputHandler>();
    handler->lua = module;
    go->SetActive(true);
    Frames(1);
    return handler;
  }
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
  EXPECT_EQ(Calls(), "Press 10 20,Drag 60 20,DragExit");

  Run("Calls = {}");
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
  EXPECT_EQ(input_->inputHandler(), nullptr);
  Run("H:AttachInput(true)");
  EXPECT_EQ(input_->inputHandler(), handler);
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
  Frames(3, 0.05f);
  EXPECT_EQ(Run("return Result").AsNumber(), 2);
  EXPECT_TRUE(Run("return GuideManagerWrapper.Instance == GuideManagerWrapper.Instance").AsBool());
  const std::string error = Fail("GuideManagerWrapper.Instance:ActiveGuide('x', 'not json', function() end, 1)");
  EXPECT_NE(error.find("JSON"), std::string::npos) << error;
  Run("GuideManagerWrapper.Instance:LostConnection()");
  EXPECT_FALSE(Guide::GuideManager::Instance().InGuide());
}

// A guide that the time-out callback starts is the one that runs afterwards: the reset of the guide that
// timed out does not take it along.
TEST_F(InputGuideBindingsTest, AGuideStartedFromTheTimeOutCallbackRuns) {
  Run(R"lua(
    Results = {}
    GuideManagerWrapper.Instance:ActiveGuide('first', '[{"type":0,"path":"Nowhere/A"}]', function(r)
      Results[#Results + 1] = 'first ' .. r
      GuideManagerWrapper.Instance:ActiveGuide('second', '[{"type":0,"path":"Nowhere/B"}]', function(r2)
        Results[#Results + 1] = 'second ' .. r2
      end, 1)
    end, 0.2)
  )lua");
  Frames(6, 0.05f);
  EXPECT_EQ(Run("return table.concat(Results, ',')").AsString(), "first 2");
  EXPECT_TRUE(Guide::GuideManager::Instance().InGuide());
  Frames(4);
  EXPECT_TRUE(Guide::GuideManager::Instance().InGuide()) << "the new guide's root survives the frame";
  EXPECT_NE(engine::GameObject::Find("GuideBehaviour"), nullptr);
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
  Frames(20, 0.05f);
  InputFeed::TouchBegin(0, {100, 100});
  Frames(1);
  InputFeed::TouchEnd(0, {100, 100});
  Frames(1);
  EXPECT_EQ(Calls(), "Press 10 20,Drag 60 20,Press 100 100,Click 100 100");
}

// The tap on a guide's target reaches the game's handler first; a guide that handler starts begins at its
// first step, and the tap it was started by does not count for that step.
TEST_F(InputGuideBindingsTest, AGuideStartedByTheTapOnTheTargetBeginsAtItsFirstStep) {
  MakeHandler("Input/Chaining");
  Run(R"lua(
    Taps, Chain = 0, 1
    NextGuide = '[{"type":0,"path":"Barracks"},{"type":0,"path":"Train"}]'
    for _, name in ipairs({'Gate', 'Barracks', 'Train'}) do GameObject.New(name):AddComponent('BoxCollider') end
    GuideManagerWrapper.Instance:ActiveGuide('first', '[{"type":0,"path":"Gate"}]', function(r) FirstResult = r end, -1)
  )lua");
  Frames(2);
  Guide::GuideManager& guides = Guide::GuideManager::Instance();
  auto target = [&]() -> engine::GameObject* {
    std::shared_ptr<Guide::GuideItem> step = guides.CurrentGuideItem();
    return step != nullptr ? step->TargetObject.get() : nullptr;
  };
  auto colliderOn = [](const char* name) {
    return engine::GameObject::Find(name)->GetComponent<engine::BoxCollider>()->enabled();
  };
  ASSERT_EQ(target(), engine::GameObject::Find("Gate"));

  engine::UICamera::Click(engine::GameObject::Find("Gate"));
  Frames(2);
  EXPECT_EQ(Run("return Taps").AsNumber(), 1);
  EXPECT_EQ(target(), engine::GameObject::Find("Barracks"));
  EXPECT_TRUE(colliderOn("Barracks"));
  EXPECT_FALSE(colliderOn("Train"));

  // The new guide then runs its steps in order.
  engine::UICamera::Click(engine::GameObject::Find("Barracks"));
  Frames(2);
  EXPECT_EQ(target(), engine::GameObject::Find("Train"));
  EXPECT_TRUE(colliderOn("Train"));
  // The first guide was replaced, so its callback hears nothing; the new one has not finished.
  EXPECT_TRUE(Run("return NextResult == nil and FirstResult == nil").AsBool());
}

// A handler that starts a guide on the object just tapped: the new step's listener is not handed the tap
// that made it, so one tap is one tap (before, each new listener heard it again and again).
TEST_F(InputGuideBindingsTest, ATapReachesTheListenersTheObjectHadWhenItWasTapped) {
  MakeHandler("Input/Chaining");
  Run(R"lua(
    Taps, Chain = 0, 5
    NextGuide = '[{"type":0,"path":"Gate"}]'
    GameObject.New('Gate'):AddComponent('BoxCollider')
    GuideManagerWrapper.Instance:ActiveGuide('first', NextGuide, function() end, -1)
  )lua");
  Frames(2);
  engine::UICamera::Click(engine::GameObject::Find("Gate"));
  EXPECT_EQ(Run("return Taps").AsNumber(), 1);
  Frames(2);
  std::shared_ptr<Guide::GuideItem> step = Guide::GuideManager::Instance().CurrentGuideItem();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->TargetObject.get(), engine::GameObject::Find("Gate"));
  // The step waits for the next tap, which the game hears once more.
  engine::UICamera::Click(engine::GameObject::Find("Gate"));
  EXPECT_EQ(Run("return Taps").AsNumber(), 2);
}

// The guide pointer comes from the bundles' template, whose scripts wake while the guide starts: a guide one
// of them starts replaces the one being started, whose handlers and time-out are then not attached.
TEST_F(InputGuideBindingsTest, AGuideStartedWhileAnotherStartsIsTheOneThatRunsAndCallsBack) {
  engine::BundleWriter writer;
  const std::string pointer =
      R"({"objects": [{"id": 1, "name": "GuideUI_Arrow", "components": [{"type": "LuaBehaviour", "fields": {"lua": "Input/Pointer"}}]}]})";
  ASSERT_TRUE(writer.Add("Assets/Resources/GuideUI_Arrow.prefab", "template",
                         std::vector<uint8_t>(pointer.begin(), pointer.end()))
                  .ok());
  auto bytes = writer.ToBytes();
  ASSERT_TRUE(bytes.ok());
  auto builtin = engine::AssetBundle::LoadFromMemory(std::move(bytes.value()), "builtin_pointer");
  ASSERT_NE(builtin, nullptr);
  engine::Resources::AddBuiltinBundle(builtin);

  Run(R"lua(
    Heard = {}
    for _, name in ipairs({'Gate', 'Barracks'}) do GameObject.New(name):AddComponent('BoxCollider') end
    PointerGuide = '[{"type":0,"path":"Barracks"}]'
    GuideManagerWrapper.Instance:ActiveGuide('outer', '[{"type":0,"path":"Gate"}]', function(r) Heard[#Heard + 1] = 'outer ' .. r end, 0.5)
  )lua");
  Frames(2);
  Guide::GuideManager& guides = Guide::GuideManager::Instance();
  ASSERT_NE(guides.CurrentGuideItem(), nullptr);
  EXPECT_EQ(guides.CurrentGuideItem()->TargetObject.get(), engine::GameObject::Find("Barracks"));
  EXPECT_FLOAT_EQ(guides.TimeOutLimit, 7.0f) << "the time-out of the guide that runs";
  EXPECT_EQ(guides.OnGuideFinish.size(), 1u);
  EXPECT_EQ(guides.FindTargetTimeOutCallback.size(), 1u);
  EXPECT_EQ(Run("return Pointers").AsNumber(), 1) << "the replaced step's pointer goes";

  engine::UICamera::Click(engine::GameObject::Find("Barracks"));
  Frames(2);
  EXPECT_EQ(Run("return table.concat(Heard, ',')").AsString(), "inner 1");
  EXPECT_TRUE(guides.OnGuideFinish.empty());
  engine::Resources::ClearBuiltinBundles();
  builtin->Unload(true);
}

}  // namespace
