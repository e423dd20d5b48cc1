/*
 * Starts the script host with the full client bindings and the packed script bundle, ready for a
 * test to run scripts. SetUp works in a fixed order: zone, components and bindings, then the
 * bundle's asset names, then the host. TearDown takes back the settings that would outlive a test,
 * though the component registrations stay.
 */
#pragma once
// The host as the script-level suites use it: every binding set the client registers, the scripts of a Lua
// bundle packed by bundletool (tests/fixtures/script_api), the clock's zone set to UTC.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaConv.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UIComponents.h"
#include "input_guide/InputGuideComponents.h"
#include "net/NetworkProcessor.h"
#include "platform_bridges/BridgesComponents.h"
#include "resources/ResourcesBindings.h"
#include "script_host/ClientBindings.h"
#include "script_host/Lua.h"
#include "script_host/ScriptHostBindings.h"
#include "script_host/ScriptHostFixture.h"
#include "sound/SoundComponents.h"
#include "startup/ShellComponents.h"
#include "tower_defence/TowerDefenceComponents.h"
#include "visuals/EffectsBindings.h"
#include "visuals/VisualsBindings.h"
#include "world_map/IslandComponents.h"
#include "world_map/ZonedComponents.h"

namespace vtest {

inline const std::string kScriptApiBundle = std::string(VANTOR_BINARY_DIR) + "/tests/script_api/luaapi";

class ScriptApiTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    // Copied into a string because the setenv call below may invalidate the pointer getenv
    // returned.
    if (const char* tz = std::getenv("TZ")) oldTz_ = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    engine::RegisterRenderComponents();
    engine::RegisterUIComponents();
    engine::RegisterPhysicsComponents();
    RegisterVisualsComponents();
    RegisterEffectsComponents();
    RegisterTowerDefenceComponents();
    RegisterShellComponents();
    RegisterIslandComponents();
    RegisterZonedComponents();
    RegisterSoundComponents();
    RegisterInputGuideComponents();
    RegisterBridgesComponents();
    engine::ComponentRegistry::Register<NetworkProcessor>("NetworkProcessor");
    // Comes before StartHost, because the client classes are bound when the Lua state starts.
    RegisterClientBindings();

    // A failed assertion leaves SetUp early and gtest skips the test body, but TearDown still runs
    // and restores the zone saved above.
    ASSERT_TRUE(std::filesystem::exists(kScriptApiBundle)) << kScriptApiBundle << " is built with the tests";
    // copy_file throws if the target exists, so the test's local folder must not hold a luaapi
    // file yet.
    std::filesystem::copy_file(kScriptApiBundle, Local("luaapi"));
    auto bundle = engine::AssetBundle::LoadFromFile(Local("luaapi"));
    ASSERT_NE(bundle, nullptr);
    const std::vector<std::string> assets = bundle->GetAllAssetNames();
    // The bundle was opened just to list its assets. The names are copies and survive the unload,
    // and the host then opens the file itself.
    bundle->Unload(true);
    fetcher_.Put("luaapi", assets);
    UseFetcher(fetcher_);
    StartHost();
    Host_().LoadLuaBundle("luaapi");
    Host_().Initiate();
  }

  void TearDown() override {
    // The other suites of this program bind only the script host's and the resources' sets.
    for (const ClientBindingSet& set : ClientBindingSets())
      if (set.bind != &BindScriptHostClasses && set.bind != &BindResourcesClasses)
        engine::LuaBindings::Remove(set.bind);
    Lua::SetSpriteBoundsSource(nullptr);
    engine::JavaBridge::ResetToDefaults();
    ScriptHostTest::TearDown();
    // No saved value means TZ was not set, so it is removed again; an empty string would be a
    // different setting.
    if (oldTz_) {
      ::setenv("TZ", oldTz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  // Works for types that have a LuaConv. Push leaves the value on the Lua stack and lua_setglobal
  // takes it off, so the stack ends as it began.
  template <class T>
  void SetGlobal(const char* name, const T& value) {
    lua_State* L = lua().L();
    engine::LuaConv<T>::Push(L, lua(), value);
    lua_setglobal(L, name);
  }

  std::optional<std::string> oldTz_;
};

}  // namespace vtest
