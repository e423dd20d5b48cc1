/*
 * Runs Lua snippets against the tower defence classes and checks that values, fields and errors
 * cross between script and C++. The fixture registers its bindings before StartHost, so they are
 * in place when the first snippet runs. Run returns a snippet's result, and Fail returns the error
 * text of one that is expected to fail. The last test needs no host and inspects a registry of its
 * own.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaRegistry.h"
#include "script_host/ScriptHostBindings.h"
#include "script_host/ScriptHostFixture.h"
#include "engine/render/MeshFilter.h"
#include "tower_defence/TDGroundMesh.h"
#include "tower_defence/TDMonsterSpawner.h"
#include "tower_defence/TDTerrain.h"
#include "tower_defence/TDTerrainUtils.h"
#include "tower_defence/TowerDefenceBindings.h"
#include "visuals/EffectsBindings.h"

namespace {

class TowerDefenceBindingsTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    RegisterEffectsBindings();
    RegisterTowerDefenceBindings();
    StartHost();
  }
  void TearDown() override {
    // The scripts write to these statics, so they are cleared before the next test can see them.
    TDTerrainUtils::MapWidth = TDTerrainUtils::MapHeight = 0;
    ScriptHostTest::TearDown();
  }
};

TEST_F(TowerDefenceBindingsTest, UtilitiesAndConstantsReachTheScripts) {
  EXPECT_EQ(Run("return TDTerrainUtils.XZToIndex(3.9, 2.2)").AsNumber(), 2003);
  Run("TDTerrainUtils.MapWidth = 10 TDTerrainUtils.MapHeight = 6");
  EXPECT_EQ(TDTerrainUtils::MapWidth, 10);
  EXPECT_TRUE(Run("return TDTerrainUtils.IsGridInAllRange(9.5, 0, 0)").AsBool());
  // Lua counts from 1, so [4] is the last entry of {1, 2, 3, 0}.
  EXPECT_EQ(Run("return TDTerrainUtils.GetSlopeIndexByDir(1)[4]").AsNumber(), 0);
  EXPECT_EQ(Run("return TDTerrainUtils.AutoDataArray[3]").AsNumber(), 8);
  EXPECT_NEAR(Run("return TDTerrainUtils.HighLowOffset").AsNumber(), 0.062, 1e-6);
  EXPECT_EQ(Run("local v = TDTerrainUtils.GridToWorldPosition(1, 2, 3) return v.x + v.z").AsNumber(), 4);
  EXPECT_NEAR(Run("return TDPathPoint(1500, 250).PosX").AsNumber(), 1.5, 1e-6);
}

// The whole map is meshed: a side past the cap is refused before anything is built.
TEST_F(TowerDefenceBindingsTest, MapSidesPastTheCapAreRefused) {
  engine::GameObject* go = engine::GameObject::Create("TD");
  auto* terrain = go->AddComponent<TDTerrain>();
  engine::GameObject* ground = engine::GameObject::Create("Ground");
  ground->AddComponent<engine::MeshFilter>();
  terrain->groundMesh = ground->AddComponent<TDGroundMesh>();
  // The terrain is passed as a plain engine::Object pointer, yet the script can still call
  // TDTerrain methods on it.
  lua().SetGlobal("T", engine::LuaValue(static_cast<engine::Object*>(terrain)));
  // Each case has one bad side: far too large, one past the cap, and negative.
  for (const char* size : {"2^31 - 1, 1", "1, 257", "-1, 5"}) {
    const std::string error = Fail(std::string("T:Initiate(") + size + ")");
    EXPECT_NE(error.find("(number out of range: integer 0..256)"), std::string::npos) << size << ": " << error;
  }
  // The refused calls left the size as it was, so no part of a bad request is stored.
  EXPECT_EQ(terrain->mapWidth, 0);
  Run("T:Initiate(20, 10)");
  EXPECT_EQ(terrain->mapWidth, 20);
  // This call does not go through the Lua argument check, so Initiate has to test the size itself
  // and keep the old map.
  terrain->Initiate(1 << 20, 1);  // from C++: refused and logged
  EXPECT_EQ(terrain->mapWidth, 20);
}

TEST_F(TowerDefenceBindingsTest, SpawnWithoutAgentTypesIsTheScriptsError) {
  TDMonsterSpawner::ClearAll();
  // The script must get an empty table and not nil, since taking the length of nil raises an
  // error.
  EXPECT_EQ(Run("return #TDMonsterSpawner.StartPosesForLua").AsNumber(), 0);
  EXPECT_NE(Fail("TDMonsterSpawner.Spawn(3, 120, 0.5, 1, 1)").find("no monster spawned"), std::string::npos);
}

TEST(TowerDefenceBindingsDescribe, EveryTypeInTheInterfaceIsBound) {
  engine::LuaRegistry registry;
  engine::EngineBindings::Register(registry);
  // The set is chosen before the three Bind calls so that their classes are listed when Describe
  // prints the Client set.
  registry.SetCurrentSet(engine::LuaBindingSet::Client);
  BindScriptHostClasses(registry);
  BindEffectsClasses(registry);
  BindTowerDefenceClasses(registry);
  std::istringstream lines(registry.Describe(engine::LuaBindingSet::Client));
  for (std::string line; std::getline(lines, line);)
    if (line.find("TD") != std::string::npos || line.find("Animator") != std::string::npos)
      EXPECT_EQ(line.find('?'), std::string::npos) << line;
}

}  // namespace
