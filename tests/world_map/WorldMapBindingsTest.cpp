/*
 * Runs the island terrain from Lua: a scripted Terrian is built by hand, its script publishes
 * itself as the global Island, and the tests call the bound methods from there. Control also flows
 * back, since placement checks call the script's IsIntersect, which may move or rebuild the
 * terrain in the middle of a build. The remaining tests cover argument caps, territory borders,
 * roads and the generated description of the bindings. Most tests first store Island.terrian in
 * the global T, which later chunks rely on.
 */
#include "world_map/WorldMapBindings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaRegistry.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "march/MarchBindings.h"
#include "script_host/ScriptHostFixture.h"
#include "visuals/VisualsBindings.h"
#include "world_map/GridMesh.h"
#include "world_map/IslandComponents.h"
#include "world_map/Road.h"
#include "world_map/TerrainBoundary.h"
#include "world_map/Terrian.h"
#include "world_map/TerrianMesh.h"

namespace {

// The island's script: keeps its table, and says the tile (10, 20) is taken; OnAsk, when set, runs first.
const char* kIsland = R"lua(
  local M = {}
  function M:Awake() Island = self end
  function M:IsIntersect(x, z)
    Asked = (Asked or 0) + 1
    if OnAsk then OnAsk(self, x, z) end
    return x == 10 and z == 20
  end
  return M
)lua";

// Minimal prefabs for CreateBoundary. The border carries the TerrainBoundary component and the
// outline only a mesh and its renderer, because it becomes a child of the border.
const char* kBorder = R"({"objects": [{"id": 1, "name": "Border", "components": [
  {"type": "MeshFilter", "fields": {}}, {"type": "MeshRenderer", "fields": {}},
  {"type": "TerrainBoundary", "fields": {}}]}]})";
const char* kOutline = R"({"objects": [{"id": 1, "name": "Outline", "components": [
  {"type": "MeshFilter", "fields": {}}, {"type": "MeshRenderer", "fields": {}}]}]})";

// A Lua string literal of the packed (x, z) floats.
std::string LuaBytes(const std::vector<float>& values) {
  // Each byte becomes a decimal escape, so zeros and quotes survive inside the literal. 1.0f,
  // stored as 0, 0, 128, 63 on a little-endian machine, turns into '\0\0\128\63'. No padding is
  // needed, since each escape is followed by a backslash or the closing quote, never by a digit.
  std::string out = "'";
  for (float v : values) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    for (uint8_t c : b) out += "\\" + std::to_string(c);
  }
  return out + "'";
}

// Builds a scripted island with a ground mesh but no camera or grid. Tests that need the overlay
// call AddGrid, and the others call Initiate themselves.
class WorldMapBindingsTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    RegisterIslandComponents();
    // Road derives from PathLine in the march bindings, which in turn uses RectsGroup from the
    // visuals bindings, so both are registered ahead of the world map classes.
    RegisterVisualsBindings();
    RegisterMarchBindings();
    RegisterWorldMapBindings();
    const std::string dir = "Assets/HotRes/world/";
    fetcher_.Put("world", WriteScripts("world", {{dir + "Border.prefab", "template", vtest::Bytes(kBorder)},
                                                 {dir + "TerrianOutline.prefab", "template", vtest::Bytes(kOutline)}}));
    StartWithScripts("lua_world", {Script("World/Island", kIsland)});
    Host_().LoadLuaBundle("lua_world");
    Host_().Initiate();

    engine::GameObject* go = engine::GameObject::Create("Island");
    // The object stays inactive while lua and groundMesh are filled in and is switched on last.
    // The script's Awake, which sets the global Island, then runs on a terrain that is fully
    // wired.
    go->SetActive(false);
    terrian = go->AddComponent<Terrian>();
    terrian->lua = "World/Island";
    engine::GameObject* child = engine::GameObject::Create("Ground");
    child->transform()->SetParent(go->transform(), false);
    terrian->groundMesh = child->AddComponent<TerrianMesh>();
    go->SetActive(true);
  }

  // The grid overlay and a camera over the island's centre, for the tests whose script the grid asks.
  GridMesh* AddGrid() {
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(30.0f);
    // Turned 90 degrees about x, the orthographic camera looks straight down. At x = 1030 it sees
    // tiles beside the central square, which are the ones the script gets asked about.
    cam->transform()->SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    cam->transform()->SetPosition(engine::Vector3(1030.0f, 50.0f, 1000.0f));
    engine::GameObject* child = engine::GameObject::Create("Grid");
    child->transform()->SetParent(terrian->transform(), false);
    child->AddComponent<engine::MeshFilter>();
    child->AddComponent<engine::MeshRenderer>();
    auto* grid = child->AddComponent<GridMesh>();
    terrian->gridMesh = grid;
    // gridMesh is set before this call. The height bounds are widened only after it, because
    // Initiate works out validMin and validMax afresh and would undo them.
    Run("T = Island.terrian T:Initiate(2, 1000, 1000, 4, 40, 2, 2, 10, 10, 2, 0.3, 0.5)");
    // Every tile counts as solid ground, so each visible tile outside the centre is asked about.
    terrian->shape.validMin = -1e9f;
    terrian->shape.validMax = 1e9f;
    return grid;
  }

  void TearDown() override {
    engine::Engine::Instance().Reset();
    // The world map binding function sits in a list that outlives the test, so it is taken out
    // here. The base fixture, set up first, is torn down last.
    engine::LuaBindings::Remove(&BindWorldMapClasses);
    vtest::ScriptHostTest::TearDown();
  }

  Terrian* terrian = nullptr;
};

TEST_F(WorldMapBindingsTest, ScriptsDriveTheTerrainThroughItsTable) {
  ASSERT_TRUE(Run("return Island ~= nil and Island.terrian ~= nil").AsBool());
  Run("T = Island.terrian T.Scale = 2 T:Initiate(2, 1000, 1000, 4, 40, 2, 2, 10, 10, 2, 0.3, 0.5)");
  EXPECT_FLOAT_EQ(terrian->Scale, 2.0f);
  EXPECT_EQ(terrian->mapWidth, 1000);
  EXPECT_NEAR(Run("return T:CalY(3, 4)").AsNumber(), terrian->CalY(3.0f, 4.0f), 1e-6);
  EXPECT_EQ(Run("return T:GetColorIndex(1000, 1000)").AsNumber(), 2.0);
  // 1000.7 − 10.5 = 990.2 puts the origin at cell 990, and two cells per tile make that tile 495.
  // The next move, to 1001.4, gives 990.9 and stays in the same cell, while 1003 gives 992.5 and
  // shifts the window.
  Run("T:SetScale(1, 1000.7, 1000.7)");
  EXPECT_EQ(Run("return T.LeftGrid").AsNumber(), 495.0);  // 990 cells × 1 / 2
  EXPECT_FALSE(Run("return T:MoveTo(1001.4, 1000.6)").AsBool());
  EXPECT_TRUE(Run("return T:MoveTo(1003, 1000.6)").AsBool());
  Run("T:BuildAlliance(" + LuaBytes({490.0f, 490.0f, 4.0f, 4.0f}) + ")");
  EXPECT_TRUE(terrian->dirty);

  // The placement question reaches the script's "IsIntersect".
  terrian->shape.validMin = -1e9f;
  terrian->shape.validMax = 1e9f;
  EXPECT_FALSE(terrian->IsGridPlaceable(10, 20));
  EXPECT_TRUE(terrian->IsGridPlaceable(11, 20));
  EXPECT_FALSE(terrian->IsGridPlaceable(499, 499));  // the central square: not asked
  // Only (10, 20) and (11, 20) reached the script. The central square is refused before the script
  // is asked, which saves the call.
  EXPECT_EQ(Run("return Asked").AsNumber(), 2.0);
}

// The script answering the grid's placement question moves the terrain and builds the grid again: the
// build that asked ends (it held its place in the placement map across the call before), and the grid is
// the one the nested build made.
TEST_F(WorldMapBindingsTest, AGridBuildOvertakenByTheScriptItAskedEnds) {
  GridMesh* grid = AddGrid();
  Run("T:SetScale(1, 1030, 1000) T:ActiveGrids()");
  Frames(1);
  Run("T:MoveTo(1040, 1000)");
  Frames(1);
  // Keeps the grid as built at x = 1040, the result the nested build has to reproduce.
  const std::vector<engine::Vector3> there = grid->vertices;
  ASSERT_FALSE(there.empty());
  Run("T:MoveTo(1030, 1000)");
  Frames(1);
  // Guards the final comparison: if both windows gave the same vertices, equality at the end would
  // prove nothing.
  ASSERT_NE(grid->vertices, there);
  // OnAsk clears itself before doing anything else, otherwise the nested build would ask again and
  // recurse without end. No frame runs before the checks, so both the outer and the nested build
  // happen inside ActiveGrids.
  Run(R"lua(
    OnAsk = function(module)
      OnAsk = nil
      module.terrian:MoveTo(1040, 1000)
      module.terrian:DeactiveGrids()
      module.terrian:ActiveGrids()
    end
    T:DeactiveGrids()
    T:ActiveGrids()
  )lua");
  EXPECT_TRUE(lua().GetGlobal("OnAsk").isNil());
  // Had the outer build gone on after the call, its own tiles would have ended up in the vertices
  // and the two lists would differ.
  EXPECT_EQ(grid->vertices, there);
}

// A move the script asks for while the late rebuild asks it is rebuilt in the next frame.
TEST_F(WorldMapBindingsTest, AMoveAskedForDuringTheRebuildIsBuiltNext) {
  AddGrid();
  Run("T:SetScale(1, 1030, 1000) T:ActiveGrids()");
  Frames(1);
  // SetScale marks the terrain dirty, the next frame's rebuild asks the script, and the script's
  // MoveTo marks it dirty again. The running rebuild must not wipe out that second mark when it
  // finishes, or the move to 1050 would never be drawn.
  Run("OnAsk = function(module) OnAsk = nil module.terrian:MoveTo(1050, 1000) end T:SetScale(1, 1030, 1000)");
  Frames(1);
  EXPECT_TRUE(lua().GetGlobal("OnAsk").isNil());
  Frames(1);
  // The ground mesh remembers the origin it was built for, so equal origins show that the second
  // frame really rebuilt it.
  EXPECT_EQ(terrian->groundMesh->originCol, terrian->originCol);
  EXPECT_EQ(terrian->groundMesh->originRow, terrian->originRow);
}

// What a script sets is held to the caps (an error naming the argument, or a logged refusal for products
// of two arguments); a map as wide as the int range keys its grid in 64 bits; far moves saturate.
TEST_F(WorldMapBindingsTest, ScriptsCannotOverflowTheIsland) {
  AddGrid();
  struct Case {
    const char* call;
    const char* error;
  };
  // Argument numbers count the object before the colon as the first, so the eighth value written
  // in a call is reported as #9. The byte string is one byte over its limit.
  for (const Case& c : {
           Case{"T:Initiate(1, 1000, 1000, 4, 40, 2, 2, 1500, 1500, 2, 0.3, 0.5)",
                "bad argument #9 to 'Terrian:Initiate' (number out of range: integer 0..256)"},
           Case{"T:Initiate(1, 1000, 1000, 4, 40, 2, 2, 10, 10, 0, 0.3, 0.5)",
                "bad argument #11 to 'Terrian:Initiate' (number out of range: integer 1..256)"},
           Case{"T:BuildAlliance(string.rep('x', 524289))",
                "bad argument #2 to 'Terrian:BuildAlliance' (string of more than 524288 bytes)"},
           Case{"T:CreateBoundary('Border.prefab', 1, 1, 2^20, 1)",
                "bad argument #5 to 'Terrian:CreateBoundary' (number out of range: integer 1..1024)"},
       }) {
    const std::string error = Fail(c.call);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.call << ": " << error;
  }
  // 4 and 200 each pass their own cap, but the product does not. The refusal raises no Lua error
  // and leaves the earlier window of 10 columns in place.
  Run("T:Initiate(4, 1000, 1000, 4, 40, 2, 2, 200, 10, 2, 0.3, 0.5)");  // 800 window cells: refused, logged
  EXPECT_EQ(terrian->windowCols, 10);

  Run("T:SetScale(1, 1030, 1000) T:ActiveGrids()");
  // The grid is active, so each stop forces a build at the extreme origin. The last stop returns
  // to normal ground from a saturated position.
  for (const char* at : {"1e30, 1e30", "-1e30, -1e30", "1030, 1000"}) {
    Run(std::string("T:SetScale(1, ") + at + ")");
    Frames(1);
  }
  // Asked is zeroed so that the final count covers only this huge map. The bounds are opened again
  // after Initiate, and hiding and showing the grids starts a new build with them.
  Run("Asked = 0 T:Initiate(2, 2^31 - 1, 2^31 - 1, 4, 40, 2, 2, 10, 10, 2, 0.3, 0.5) T:SetScale(1, 1030, 1000)");
  terrian->shape.validMin = -1e9f;
  terrian->shape.validMax = 1e9f;
  Run("T:DeactiveGrids() T:ActiveGrids()");
  Frames(1);
  EXPECT_GT(Run("return Asked").AsNumber(), 0);
}

TEST_F(WorldMapBindingsTest, AScriptMakesAndFeedsATerritoryBorder) {
  Run("T = Island.terrian T:Initiate(2, 1000, 1000, 4, 40, 2, 2, 10, 10, 2, 0.3, 0.5)");
  auto* boundary = dynamic_cast<TerrainBoundary*>(
      Run("B = T:CreateBoundary('Border.prefab', 0.8, 0.3, 2, 0.4) return B").AsObject());
  ASSERT_NE(boundary, nullptr);
  EXPECT_NE(boundary->outlineRenderer.get(), nullptr);  // the child from "TerrianOutline.prefab"
  EXPECT_FLOAT_EQ(boundary->builder->segLen, 1.0f);
  // An unknown prefab gives the script nil instead of an error, so a script has to test the
  // result.
  EXPECT_TRUE(Run("return T:CreateBoundary('Missing.prefab', 1, 1, 1, 1) == nil").AsBool());

  // The material is put on the renderer as a shared one, so the test can tell whether ChangeLine
  // alters it or a copy. Changing the shared one would restyle each outline that uses it.
  auto shared = std::make_shared<engine::Material>(engine::Shader::ErrorShader());
  boundary->outlineRenderer->SetSharedMaterial(shared);
  Run("B:ChangeLine(0.5, 0.01, 'line') B.Visible = false");
  EXPECT_FLOAT_EQ(boundary->builder->insideThick, 0.5f);
  EXPECT_FLOAT_EQ(boundary->builder->LineUGap, 0.01f);
  ASSERT_NE(boundary->outlineMaterial, nullptr);
  EXPECT_NE(boundary->outlineMaterial, shared);  // the renderer's own copy
  EXPECT_FALSE(boundary->Visible());
  // The table holds one string with the four (x, z) corners of a square of 14 units. Feeding
  // points also turns the border visible again after the script has hidden it.
  Run("B:InitiateByBytes({" + LuaBytes({990, 990, 1004, 990, 1004, 1004, 990, 1004}) + "})");
  EXPECT_TRUE(Run("return B.Visible").AsBool());
  // The mesh is not ready when the call returns, and how many frames it takes is not fixed. The
  // loop therefore runs frames until the first upload, with a minute as the limit so that a stuck
  // build fails instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (boundary->uploads() == 0 && std::chrono::steady_clock::now() < deadline) {
    Frames(1);
    std::this_thread::yield();
  }
  ASSERT_EQ(boundary->uploads(), 1);
  EXPECT_GT(boundary->outlineMesh->vertexCount(), 4);
  // Each outline point has two vertices, so index 2 is the first vertex of the second point.
  EXPECT_FLOAT_EQ(boundary->outlineMesh->uv()[2].x, 0.01f);  // the second point's u: one gap on
}

TEST_F(WorldMapBindingsTest, ARoadLiesOnTheGround) {
  Run("T = Island.terrian T:Initiate(2, 1000, 1000, 4, 40, 2, 2, 10, 10, 2, 0.3, 0.5)");
  ASSERT_TRUE(Run("R = Road.New(nil, 1, 1, 1, T, 0.5) return R ~= nil").AsBool());
  Road road(nullptr, 1.0f, 1.0f, 1.0f, terrian, 0.5f);
  // x and z are kept and the incoming height 7 is dropped: the result is the ground height at (12,
  // 30) plus the road's lift of 0.5.
  const engine::Vector3 p = road.ProjectPoint(engine::Vector3(12.0f, 7.0f, 30.0f));
  EXPECT_FLOAT_EQ(p.x, 12.0f);
  EXPECT_FLOAT_EQ(p.y, terrian->CalY(12.0f, 30.0f) + 0.5f);
  EXPECT_FLOAT_EQ(p.z, 30.0f);
  // The road outlives its terrain here. ProjectPoint notices that the terrain is gone and hands
  // the point back unchanged.
  engine::Object::DestroyImmediate(terrian->gameObject());
  EXPECT_EQ(road.ProjectPoint(engine::Vector3(1.0f, 2.0f, 3.0f)), engine::Vector3(1.0f, 2.0f, 3.0f));
}

TEST(WorldMapBindingsDocTest, DescribesTheIslandMembers) {
  // Works on a bare registry with no engine or scripts running. Base classes are bound before the
  // classes that derive from them, and Describe is asked for the same set that was current while
  // binding.
  engine::LuaRegistry registry;
  engine::EngineBindings::Register(registry);
  registry.SetCurrentSet(engine::LuaBindingSet::Client);
  BindScriptHostClasses(registry);  // Terrian's base
  BindVisualsClasses(registry);     // RectsGroup, for PathLine
  BindMarchClasses(registry);       // PathLine, Road's base
  BindWorldMapClasses(registry);
  const std::string doc = registry.Describe(engine::LuaBindingSet::Client);
  // A colon marks a method called on an object. A dot marks a property, or a function called on
  // the class itself such as Road.New.
  for (const char* member :
       {"Terrian:Initiate", "Terrian:CreateBoundary", "Terrian:BuildAlliance", "Terrian.LeftGrid", "Terrian.Scale",
        "TerrainBoundary:InitiateByBytes", "TerrainBoundary:ChangeLine", "TerrainBoundary.Visible",
        "TerrainBoundary.Color", "TerrainWater.BrightRate", "Road.New"})
    EXPECT_NE(doc.find(member), std::string::npos) << member << "\n" << doc;
}

}  // namespace
