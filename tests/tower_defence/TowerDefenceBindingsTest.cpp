#include <gtest/gtest.h>

#include <sstream>

#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaRegistry.h"
#include "script_host/ScriptHostBindings.h"
#include "script_host/ScriptHostFixture.h"
#include "tower_defence/TDMonsterSpawner.h"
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
    TDTerrainUtils::MapWidth = TDTerrainUtils::MapHeight = 0;
    ScriptHostTest::TearDown();
  }
};

TEST_F(TowerDefenceBindingsTest, UtilitiesAndConstantsReachTheScripts) {
  EXPECT_EQ(Run("return TDTerrainUtils.XZToIndex(3.9, 2.2)").AsNumber(), 2003);
  Run("TDTerrainUtils.MapWidth = 10 TDTerrainUtils.MapHeight = 6");
  EXPECT_EQ(TDTerrainUtils::MapWidth, 10);
  EXPECT_TRUE(Run("return TDTerrainUtils.IsGridInAllRange(9.5, 0, 0)").AsBool());
  EXPECT_EQ(Run("return TDTerrainUtils.GetSlopeIndexByDir(1)[4]").AsNumber(), 0);
  EXPECT_EQ(Run("return TDTerrainUtils.AutoDataArray[3]").AsNumber(), 8);
  EXPECT_NEAR(Run("return TDTerrainUtils.HighLowOffset").AsNumber(), 0.062, 1e-6);
  EXPECT_EQ(Run("local v = TDTerrainUtils.GridToWorldPosition(1, 2, 3) return v.x + v.z").AsNumber(), 4);
  EXPECT_NEAR(Run("return TDPathPoint(1500, 250).PosX").AsNumber(), 1.5, 1e-6);
}

TEST_F(TowerDefenceBindingsTest, SpawnWithoutAgentTypesIsTheScriptsError) {
  TDMonsterSpawner::ClearAll();
  EXPECT_EQ(Run("return #TDMonsterSpawner.StartPosesForLua").AsNumber(), 0);
  EXPECT_NE(Fail("TDMonsterSpawner.Spawn(3, 120, 0.5, 1, 1)").find("no monster spawned"), std::string::npos);
}

TEST(TowerDefenceBindingsDescribe, EveryTypeInTheInterfaceIsBound) {
  engine::LuaRegistry registry;
  engine::EngineBindings::Register(registry);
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
