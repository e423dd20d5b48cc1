#include <gtest/gtest.h>

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaRegistry.h"
#include "engine/lua/LuaState.h"
#include "script_host/ScriptHostBindings.h"
#include "world_map/TerrainMapData.h"
#include "world_map/TerrainUtils.h"
#include "world_map/ZonedBindings.h"
#include "world_map/ZonedTerrainFixture.h"

namespace {

class ZonedBindingsTest : public zonedtest::ZonedTerrainTest {
 protected:
  void TearDown() override {
    TerrainUtils::MapRowSize = TerrainUtils::MapColSize = 1200;
    TerrainUtils::PerlinOffsetX = 0;
    TerrainMapData::ReleaseData();
    ZonedTerrainTest::TearDown();
  }
  double Number(const std::string& code) { return Run(code).AsNumber(); }
  std::string Text(const std::string& code) { return Run(code).AsString(); }
};

TEST_F(ZonedBindingsTest, TerrainUtilsConstantsSettersAndOutResults) {
  EXPECT_EQ(Number("return TerrainUtils.AutoMaxData"), 15);
  EXPECT_EQ(Text("local a = TerrainUtils.AutoDataArray return table.concat(a, ',')"), "1,2,8,4");
  EXPECT_EQ(Number("return TerrainUtils.DefaultUVs[2].y"), 1);
  EXPECT_NEAR(Number("return TerrainUtils.LowSlopeHeight"), 0.2175, 1e-6);
  Run("TerrainUtils.MapColSize = 300 TerrainUtils.PerlinOffsetX = 2");
  EXPECT_EQ(TerrainUtils::MapColSize, 300);
  EXPECT_FLOAT_EQ(TerrainUtils::PerlinOffsetX, 2.0f);
  EXPECT_EQ(Number("return TerrainUtils.GridXZToIndex(3, 2)"), 603);
  EXPECT_EQ(Text("local u, v = TerrainUtils.GetUVOffset(100, -60) return u .. ',' .. v"), "-20,10");
  EXPECT_EQ(Text("return table.concat(TerrainUtils.GetSlopeIndexByDir(2), ',')"), "2,3,0,1");
  EXPECT_EQ(Text("local a, b = TerrainUtils.ValidGroundIndex(-0.5, false, false) return tostring(a) .. tostring(b)"),
            "truetrue");
  EXPECT_EQ(Text("local a, b = TerrainUtils.ValidGroundIndex(2, false, false) return tostring(a) .. tostring(b)"),
            "falsefalse");
  EXPECT_EQ(Text("local a, b = TerrainUtils.ValidGroundIndex(0, 0, true, false) return tostring(a)"), "true");
  EXPECT_NEAR(Number("return TerrainUtils.GridToWorldPosition(1, 2, 3).z"), 2.5, 1e-6);
  const double r = Number("return TerrainUtils.Random(2, 3)");
  EXPECT_GE(r, 2.0);
  EXPECT_LT(r, 3.0);
  EXPECT_EQ(Run("return TerrainUtils.RandomBool(1)").AsBool(), true);
  // The height reads the tile grid.
  TerrainMapData::SetMapMode(false, true);
  TerrainMapData::SetTerrainType(4, 5, TerrainType::eHigh);
  EXPECT_NEAR(Number("return TerrainUtils.CalY(4.5, 5.5)"), 0.62, 1e-6);
}

TEST_F(ZonedBindingsTest, QTreeFromScripts) {
  Run(R"lua(
    Tree = QTree.New(0, 0, 64, 64, 8)
    Tree:AddRect(10000000001, 1, 1, 4, 4)
    Tree:AddSegment(2, 0, 63, 63, 0)
  )lua");
  EXPECT_EQ(Text("return table.concat(Tree:GetInterects(0, 0, 64, 64), ',')"), "10000000001,2");
  EXPECT_EQ(Text("return table.concat(Tree:RemoveInArea(0, 0, 8, 8), ',')"), "10000000001");
  EXPECT_EQ(Number("return #Tree:GetInterects(0, 0, 8, 8)"), 0);
  Run("Tree:Remove(2) Tree:Clear()");
  EXPECT_EQ(Number("return #Tree:GetInterects(0, 0, 64, 64)"), 0);
}

TEST_F(ZonedBindingsTest, MyTerrianFromItsScript) {
  MakeCamera(500, 500, 10);
  MakeTerrain();
  Run(R"lua(
    local t = Terrain.terrian
    t:Initiate(1, 100, 100, {100, 300}, 10, 3, 4, 4, 2, 0.5, 0, 1)
    Moved = t:MoveTo(500, 500)
    Again = t:MoveTo(503, 500)
  )lua");
  EXPECT_EQ(Run("return Moved").AsBool(), true);
  EXPECT_EQ(Run("return Again").AsBool(), false);
  EXPECT_EQ(Number("return Terrain.terrian.LeftGrid"), 47);
  EXPECT_EQ(Number("return Terrain.terrian.TopGrid"), 47);
  EXPECT_NEAR(Number("return Terrain.terrian:CalY(3, 4)"), 0.1, 1e-6);
  EXPECT_NEAR(Number("return Terrain.terrian:GetColorIndex(59, 50)"), 2.5, 1e-5);
  EXPECT_NEAR(Number("return Terrain.terrian:GetGridColor(20, 40).g"), 0.04, 1e-6);
  EXPECT_NEAR(Number("return Terrain.terrian:GetGridColor(-1, 40).g"), 1.0, 1e-6);
  Run("Terrain.terrian.Scale = 2");
  EXPECT_FLOAT_EQ(terrain_->Scale, 2.0f);
  Run("Terrain.terrian:SetScale(4, 500, 500)");
  EXPECT_FLOAT_EQ(terrain_->zoomScale, 2.0f);
  Frames(1);
  EXPECT_EQ(Run("return Terrain.terrian:IsRectVisible(44, 44, 1, 1)").type(), engine::LuaValue::Type::Boolean);
  Run("Terrain.terrian:ActiveGrids()");
  EXPECT_TRUE(grid()->gameObject()->activeSelf());
  Run("Terrain.terrian:RefreshGrids() Terrain.terrian:DeactiveGrids()");
  EXPECT_FALSE(grid()->gameObject()->activeSelf());
}

TEST_F(ZonedBindingsTest, ComponentsAreKnownByName) {
  for (const char* name : {"MyTerrian", "MyTerrianMesh", "MyGridMesh", "MyDynamicMesh"})
    EXPECT_TRUE(engine::ComponentRegistry::Has(name)) << name;
  EXPECT_EQ(engine::ComponentRegistry::Create("MyDynamicMesh"), nullptr);
  EXPECT_NE(engine::ComponentRegistry::Create("MyGridMesh"), nullptr);
}

}  // namespace

namespace {

TEST(ZonedBindingsDocTest, DescribesEveryBoundMember) {
  engine::LuaRegistry registry;
  engine::EngineBindings::Register(registry);
  registry.SetCurrentSet(engine::LuaBindingSet::Client);
  BindScriptHostClasses(registry);  // MyTerrian's base
  BindZonedClasses(registry);
  const std::string doc = registry.Describe(engine::LuaBindingSet::Client);
  for (const char* member : {"TerrainUtils.GetUVOffset", "TerrainUtils.MapRowSize", "QTree:GetInterects",
                             "QTree:RemoveInArea", "MyTerrian:Initiate", "MyTerrian.LeftGrid", "MyTerrian.Scale"})
    EXPECT_NE(doc.find(member), std::string::npos) << member << "\n" << doc;
}

}  // namespace
