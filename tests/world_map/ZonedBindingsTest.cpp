/*
 * Checks the zoned terrain's Lua surface: the static TerrainUtils functions and settings, the
 * QTree index, and a MyTerrian reached through its script's global Terrain. Expected values come
 * partly from Lua results and partly from the C++ objects behind them, so both directions of the
 * binding are covered. TerrainUtils and TerrainMapData are static and shared by all tests in the
 * process, which is why the fixture puts them back after each one. The last test describes the
 * bindings without an engine.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaRegistry.h"
#include "engine/lua/LuaState.h"
#include "script_host/ScriptHostBindings.h"
#include "world_map/TerrainMapData.h"
#include "world_map/QTree.h"
#include "world_map/TerrainUtils.h"
#include "world_map/ZonedBindings.h"
#include "world_map/ZonedTerrainFixture.h"

namespace {

class ZonedBindingsTest : public zonedtest::ZonedTerrainTest {
 protected:
  // Scripts write straight into these static fields, so a size or offset left behind would change
  // the results of later tests. The tile data is released for the same reason, before the base
  // fixture goes.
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
  // C++ arrays arrive as plain Lua tables, counted from 1. DefaultUVs[2] below is therefore the
  // second entry, while values that are themselves indices, as in GetSlopeIndexByDir, still count
  // from 0.
  EXPECT_EQ(Text("local a = TerrainUtils.AutoDataArray return table.concat(a, ',')"), "1,2,8,4");
  EXPECT_EQ(Number("return TerrainUtils.DefaultUVs[2].y"), 1);
  EXPECT_NEAR(Number("return TerrainUtils.LowSlopeHeight"), 0.2175, 1e-6);
  Run("TerrainUtils.MapColSize = 300 TerrainUtils.PerlinOffsetX = 2");
  EXPECT_EQ(TerrainUtils::MapColSize, 300);
  EXPECT_FLOAT_EQ(TerrainUtils::PerlinOffsetX, 2.0f);
  // The index is x + z × MapColSize, here 3 + 2 × 300 = 603, so it depends on the column size set
  // just above.
  EXPECT_EQ(Number("return TerrainUtils.GridXZToIndex(3, 2)"), 603);
  EXPECT_EQ(Text("local u, v = TerrainUtils.GetUVOffset(100, -60) return u .. ',' .. v"), "-20,10");
  EXPECT_EQ(Text("return table.concat(TerrainUtils.GetSlopeIndexByDir(2), ',')"), "2,3,0,1");
  // The C++ out parameters come back as extra results after the return value. The overload is
  // picked from the arguments: one number and two booleans here, two numbers and two booleans in
  // the last call.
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
  // Point (4.5, 5.5) lies in tile (4, 5), so CalY has to return the height of the type set here.
  TerrainMapData::SetTerrainType(4, 5, TerrainType::eHigh);
  EXPECT_NEAR(Number("return TerrainUtils.CalY(4.5, 5.5)"), 0.62, 1e-6);
}

// Index, rotation and range sums of script integers wrap or widen instead of overflowing; sizes scripts set
// are held to their caps with an error naming the argument, and a refused value changes nothing.
TEST_F(ZonedBindingsTest, TerrainUtilsArithmeticIsSafeForEveryInteger) {
  // The sum wraps modulo 2^32: (2^31 − 1) × 4097 leaves 2^31 − 4097 = 2147479551. The expected
  // value is computed unsigned because signed overflow is undefined in C++.
  EXPECT_EQ(Number("TerrainUtils.MapColSize = 4096 return TerrainUtils.GridXZToIndex(2^31 - 1, 2^31 - 1)"),
            static_cast<double>(static_cast<int32_t>(0x7FFFFFFFu + 0x7FFFFFFFu * 4096u)));
  // The rotation is the direction times −90. For 2^31 − 1 the product wraps round to exactly 90.
  EXPECT_EQ(Number("return TerrainUtils.GetSlopeRotation(2^31 - 1)"),
            static_cast<double>(static_cast<int32_t>(0x7FFFFFFFu * static_cast<uint32_t>(-90))));
  // The third argument narrows the range when positive and widens it when negative. At either
  // extreme the sums need more than 32 bits, or the two answers would swap.
  EXPECT_TRUE(Run("return TerrainUtils.IsGridInAllRange(1, 1, -2^31)").AsBool());
  EXPECT_FALSE(Run("return TerrainUtils.IsGridInAllRange(1, 1, 2^31 - 1)").AsBool());
  EXPECT_NE(Fail("TerrainUtils.MapRowSize = 50000").find("number out of range"), std::string::npos);
  EXPECT_NE(Fail("TerrainUtils.MapColSize = -1").find("number out of range"), std::string::npos);
  // 1200 is the size from before the test and 4096 the one set in its first line, so neither
  // refused value got through.
  EXPECT_EQ(TerrainUtils::MapRowSize, 1200);
  EXPECT_EQ(TerrainUtils::MapColSize, 4096);
}

// A tree is built whole: one whose width would split into more than kMaxDepth levels is refused.
TEST_F(ZonedBindingsTest, QTreesDeeperThanTheCapAreRefused) {
  // Halving a width of 2^31 − 1 down to 1 takes 31 levels, and since the tree is built whole, its
  // node count would explode. QTree.New is called with a dot, so no object is counted and minWidth
  // is argument 5.
  const std::string error = Fail("QTree.New(0, 0, 2^31 - 1, 1, 1)");
  EXPECT_NE(error.find("bad argument #5 to 'QTree.New' (minWidth too small for the width)"), std::string::npos)
      << error;
  EXPECT_EQ(Number("return #QTree.New(0, 0, 512, 512, 1):GetInterects(0, 0, 1, 1)"), 0);  // 9 levels
  // The depth is the number of halvings, rounded up: 512 is 2^9 and gives 9, while 513 needs a
  // tenth.
  EXPECT_EQ(QTree::DepthFor(512, 1), 9);
  EXPECT_EQ(QTree::DepthFor(513, 1), 10);
  // A minimum width of 0 would never end the splitting. The constructor raises no error and
  // adjusts the value, unlike the script's entry point.
  QTree capped(0, 0, 1 << 30, 1 << 30, 0);  // from C++: minWidth raised to the cap
  capped.AddRect(1, 0, 0, 1, 1);
  EXPECT_EQ(capped.Count(), 1u);
}

TEST_F(ZonedBindingsTest, QTreeFromScripts) {
  // The first id does not fit in 32 bits, so it shows that ids keep their full value on the way in
  // and out.
  Run(R"lua(
    Tree = QTree.New(0, 0, 64, 64, 8)
    Tree:AddRect(10000000001, 1, 1, 4, 4)
    Tree:AddSegment(2, 0, 63, 63, 0)
  )lua");
  EXPECT_EQ(Text("return table.concat(Tree:GetInterects(0, 0, 64, 64), ',')"), "10000000001,2");
  // The segment runs from (0, 63) to (63, 0). Its bounding box covers the corner being cleared but
  // the line itself passes far from it, so only the rectangle is removed and the segment stays.
  EXPECT_EQ(Text("return table.concat(Tree:RemoveInArea(0, 0, 8, 8), ',')"), "10000000001");
  EXPECT_EQ(Number("return #Tree:GetInterects(0, 0, 8, 8)"), 0);
  Run("Tree:Remove(2) Tree:Clear()");
  EXPECT_EQ(Number("return #Tree:GetInterects(0, 0, 64, 64)"), 0);
}

TEST_F(ZonedBindingsTest, MyTerrianFromItsScript) {
  MakeCamera(500, 500, 10);
  MakeTerrain();
  // The move from 500 to 503 stays in the same window cell, so the second MoveTo reports false and
  // LeftGrid keeps the value 47.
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
  // Column −1 is off the map. The query answers with a default colour, whose green is 1, instead
  // of reading outside the data.
  EXPECT_NEAR(Number("return Terrain.terrian:GetGridColor(-1, 40).g"), 1.0, 1e-6);
  Run("Terrain.terrian.Scale = 2");
  EXPECT_FLOAT_EQ(terrain_->Scale, 2.0f);
  // Scale and the zoom are separate values: the property above changes Scale, while SetScale cuts
  // the requested 4 down to the largest zoom given to Initiate, 2.
  Run("Terrain.terrian:SetScale(4, 500, 500)");
  EXPECT_FLOAT_EQ(terrain_->zoomScale, 2.0f);
  Frames(1);
  // Only the type is checked, since the answer itself depends on what the camera sees.
  EXPECT_EQ(Run("return Terrain.terrian:IsRectVisible(44, 44, 1, 1)").type(), engine::LuaValue::Type::Boolean);
  Run("Terrain.terrian:ActiveGrids()");
  EXPECT_TRUE(grid()->gameObject()->activeSelf());
  // No frame runs between this call and the check, so hiding the grid takes effect at once.
  Run("Terrain.terrian:RefreshGrids() Terrain.terrian:DeactiveGrids()");
  EXPECT_FALSE(grid()->gameObject()->activeSelf());
}

// What a script sets is held to the caps (an error naming the argument, or a logged refusal for the
// products of two arguments), and whatever it moves the window to, the window arithmetic stays in range.
TEST_F(ZonedBindingsTest, ScriptsCannotOverflowTheZonedTerrain) {
  MakeCamera(500, 500, 10);
  MakeTerrain();
  Run("T = Terrain.terrian T:Initiate(1, 100, 100, {100, 300}, 10, 3, 4, 4, 2, 0.5, 0, 1)");
  struct Case {
    const char* call;
    const char* error;
  };
  // The object before the colon is argument 1, so the zone table, written fourth, is reported as
  // #5. Its 33 entries are one over the limit.
  for (const Case& c : {
           Case{"T:Initiate(1, 100, 100, {}, 10, 3, 1500, 1500, 2, 0.5, 0, 1)",
                "bad argument #8 to 'MyTerrian:Initiate' (number out of range: integer 0..256)"},
           Case{"T:Initiate(1, 100, 100, {}, 10, 3, 4, 4, 2, 0.5, 0, 2^31)",
                "bad argument #13 to 'MyTerrian:Initiate' (number out of range: integer 0..64)"},
           Case{"T:Initiate(1, 2^31, 100, {}, 10, 3, 4, 4, 2, 0.5, 0, 1)",
                "bad argument #3 to 'MyTerrian:Initiate' (number out of range)"},
           Case{"local z = {} for i = 1, 33 do z[i] = i end T:Initiate(1, 100, 100, z, 10, 3, 4, 4, 2, 0.5, 0, 1)",
                "bad argument #5 to 'MyTerrian:Initiate' (table of more than 32 items)"},
       }) {
    const std::string error = Fail(c.call);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.call << ": " << error;
  }
  Run("T:Initiate(8, 100, 100, {}, 10, 3, 100, 4, 2, 0.5, 0, 1)");  // 800 window cells: refused, logged
  // A refused call changes nothing: the window stays at 4 columns, and the two zones survive
  // although the call passed an empty table.
  EXPECT_EQ(terrain_->windowCols, 4);
  EXPECT_EQ(terrain_->zoneCount, 2);

  // Far positions saturate the origin; the rebuilds there and back compute in 64 bits.
  Run("T:ActiveGrids()");
  // The grids are on, so each frame builds at these origins, including jumps from one end of the
  // range to the other.
  for (const char* at : {"1e30, 1e30", "-1e30, -1e30", "500, 500", "1e30, -1e30"}) {
    Run(std::string("T:SetScale(1, ") + at + ")");
    Frames(1);
  }
  // A map as wide as the int range: grid keys are 64-bit.
  Run("T:Initiate(1, 2^31 - 1, 2^31 - 1, {100}, 10, 3, 4, 4, 2, 0.5, 0, 1) T:ActiveGrids() T:SetScale(1, 500, 500)");
  // On a map this wide a product of rows and columns comes near 2^62, which only 64 bits can hold.
  Frames(1);
  EXPECT_GT(Global("IntersectAsks"), 0);
}

TEST_F(ZonedBindingsTest, ComponentsAreKnownByName) {
  for (const char* name : {"MyTerrian", "MyTerrianMesh", "MyGridMesh", "MyDynamicMesh"})
    EXPECT_TRUE(engine::ComponentRegistry::Has(name)) << name;
  // MyDynamicMesh is known by name but cannot be made on its own, so Create returns null for it.
  // Code that creates components by name has to allow for that.
  EXPECT_EQ(engine::ComponentRegistry::Create("MyDynamicMesh"), nullptr);
  EXPECT_NE(engine::ComponentRegistry::Create("MyGridMesh"), nullptr);
}

}  // namespace

namespace {

// Stays outside the fixture because only a registry is needed. MyTerrian's base is bound first,
// and the set made current before binding is the one described.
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
