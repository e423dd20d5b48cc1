/*
 * Checks where a button click ends up in Lua: in a global function when the button has no
 * behaviour, or in the method of the behaviour's module when it has one. SetUp adds the script
 * bundle, boots, starts the Lua state and then loads the bundle, in that order. The module and the
 * globals both define "Clicked", each with a counter of its own, so the counters tell which one
 * ran.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/UICamera.h"
#include "script_host/LuaBehaviourBase.h"
#include "script_host/LuaManager.h"
#include "startup/ClickButton.h"
#include "startup/CloseButton.h"
#include "startup/ShellComponentsFixture.h"

namespace {

class ClickButtonTest : public vtest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Add("lua_shell", "Assets/HotRes/lua2/Shell/Clicker.lua", "text",
        "local M = {} function M:Clicked() module_clicks = (module_clicks or 0) + 1 end return M");
    Boot();
    LuaManager& lua = LuaManager::Instance();
    lua.StartInit();
    ASSERT_TRUE(lua.CanLoad());
    lua.Initiate();
    lua.LoadLuaBundle("lua_shell");
    // Both counters are set to 0 here, so that reading one that no click has touched gives a
    // number and not nil.
    ASSERT_TRUE(lua.mainState()->DoString(
        "function Clicked() global_clicks = (global_clicks or 0) + 1 end module_clicks = 0 global_clicks = 0",
        "setup"));
  }
  void TearDown() override {
    ShellTest::TearDown();
    LuaManager::Instance().DestroyLuaState();
  }

  static double Global(const char* name) { return LuaManager::Instance().mainState()->GetGlobal(name).AsNumber(); }

  template <class T = ClickButton>
  static T* MakeButton(const std::string& function) {
    auto* button = engine::GameObject::Create("Button")->AddComponent<T>();
    button->luaFunction = function;
    return button;
  }
};

TEST_F(ClickButtonTest, WithoutABehaviourTheGlobalFunctionRuns) {
  ClickButton* button = MakeButton("Clicked");
  engine::UICamera::Click(button->gameObject());
  // One click goes through UICamera and one calls OnClick directly, so both ways in are covered
  // and the count is 2.
  button->OnClick();
  EXPECT_EQ(Global("global_clicks"), 2.0);
  EXPECT_EQ(Global("module_clicks"), 0.0);
}

TEST_F(ClickButtonTest, WithABehaviourItsModulesMethodRuns) {
  engine::GameObject* scripted = engine::GameObject::Create("Scripted");
  // The object is inactive while the behaviour is added, so that the module path is set before
  // activation, after which the module is expected to be loaded.
  scripted->SetActive(false);
  auto* behaviour = scripted->AddComponent<LuaBehaviourBase>();
  behaviour->lua = "Shell/Clicker";
  scripted->SetActive(true);
  ASSERT_NE(behaviour->module(), nullptr);

  CloseButton* button = MakeButton<CloseButton>("Clicked");
  button->luaBehaviour = behaviour;
  engine::UICamera::Click(button->gameObject());
  EXPECT_EQ(Global("module_clicks"), 1.0);
  EXPECT_EQ(Global("global_clicks"), 0.0);
}

TEST_F(ClickButtonTest, NoFunctionNameOrNoSuchFunctionDoesNothing) {
  MakeButton("")->OnClick();
  MakeButton("NoSuchFunction")->OnClick();
  EXPECT_EQ(Global("global_clicks"), 0.0);
  EXPECT_EQ(Global("module_clicks"), 0.0);
}

}  // namespace
