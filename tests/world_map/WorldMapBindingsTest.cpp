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
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "march/MarchBindings.h"
#include "script_host/ScriptHostFixture.h"
#include "visuals/VisualsBindings.h"
#include "world_map/IslandComponents.h"
#include "world_map/Road.h"
#include "world_map/TerrainBoundary.h"
#include "world_map/Terrian.h"
#include "world_map/TerrianMesh.h"

namespace {

// The island's script: keeps its table, and says the tile (10, 20) is taken.
const char* kIsland = R"lua(
  local M = {}
  function M:Awake() Island = self end
  function M:IsIntersect(x, z) Asked = (Asked or 0) + 1 return x == 10 and z == 20 end
  return M
)lua";

const char* kBorder = R"({"objects": [{"id": 1, "name": "Border", "components": [
  {"type": "MeshFilter", "fields": {}}, {"type": "MeshRenderer", "fields": {}},
  {"type": "TerrainBoundary", "fields": {}}]}]})";
const char* kOutline = R"({"objects": [{"id": 1, "name": "Outline", "components": [
  {"type": "MeshFilter", "fields": {}}, {"type": "MeshRenderer", "fields": {}}]}]})";

// A Lua string literal of the packed (x, z) floats.
std::string LuaBytes(const std::vector<float>& values) {
  std::string out = "'";
  for (float v : values) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    for (uint8_t c : b) out += "\\" + std::to_string(c);
  }
  return out + "'";
}

class WorldMapBindingsTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    RegisterIslandComponents();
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
    go->SetActive(false);
    terrian = go->AddComponent<Terrian>();
    terrian->lua = "World/Island";
    engine::GameObject* child = engine::GameObject::Create("Ground");
    child->transform()->SetParent(go->transform(), false);
    terrian->groundMesh = child->AddComponent<TerrianMesh>();
    go->SetActive(true);
  }

  void TearDown() override {
    engine::Engine::Instance().Reset();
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
  EXPECT_EQ(Run("return Asked").AsNumber(), 2.0);
}

TEST_F(WorldMapBindingsTest, AScriptMakesAndFeedsATerritoryBorder) {
  Run("T = Island.terrian T:Initiate(2, 1000, 1000, 4, 40, 2, 2, 10, 10, 2, 0.3, 0.5)");
  auto* boundary = dynamic_cast<TerrainBoundary*>(
      Run("B = T:CreateBoundary('Border.prefab', 0.8, 0.3, 2, 0.4) return B").AsObject());
  ASSERT_NE(boundary, nullptr);
  EXPECT_NE(boundary->outlineRenderer.get(), nullptr);  // the child from "TerrianOutline.prefab"
  EXPECT_FLOAT_EQ(boundary->builder->segLen, 1.0f);
  EXPECT_TRUE(Run("return T:CreateBoundary('Missing.prefab', 1, 1, 1, 1) == nil").AsBool());

  auto shared = std::make_shared<engine::Material>(engine::Shader::ErrorShader());
  boundary->outlineRenderer->SetSharedMaterial(shared);
  Run("B:ChangeLine(0.5, 0.01, 'line') B.Visible = false");
  EXPECT_FLOAT_EQ(boundary->builder->insideThick, 0.5f);
  EXPECT_FLOAT_EQ(boundary->builder->LineUGap, 0.01f);
  ASSERT_NE(boundary->outlineMaterial, nullptr);
  EXPECT_NE(boundary->outlineMaterial, shared);  // the renderer's own copy
  EXPECT_FALSE(boundary->Visible());
  Run("B:InitiateByBytes({" + LuaBytes({990, 990, 1004, 990, 1004, 1004, 990, 1004}) + "})");
  EXPECT_TRUE(Run("return B.Visible").AsBool());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (boundary->uploads() == 0 && std::chrono::steady_clock::now() < deadline) {
    Frames(1);
    std::this_thread::yield();
  }
  ASSERT_EQ(boundary->uploads(), 1);
  EXPECT_GT(boundary->outlineMesh->vertexCount(), 4);
  EXPECT_FLOAT_EQ(boundary->outlineMesh->uv()[2].x, 0.01f);  // the second point's u: one gap on
}

TEST_F(WorldMapBindingsTest, ARoadLiesOnTheGround) {
  Run("T = Island.terrian T:Initiate(2, 1000, 1000, 4, 40, 2, 2, 10, 10, 2, 0.3, 0.5)");
  ASSERT_TRUE(Run("R = Road.New(nil, 1, 1, 1, T, 0.5) return R ~= nil").AsBool());
  Road road(nullptr, 1.0f, 1.0f, 1.0f, terrian, 0.5f);
  const engine::Vector3 p = road.ProjectPoint(engine::Vector3(12.0f, 7.0f, 30.0f));
  EXPECT_FLOAT_EQ(p.x, 12.0f);
  EXPECT_FLOAT_EQ(p.y, terrian->CalY(12.0f, 30.0f) + 0.5f);
  EXPECT_FLOAT_EQ(p.z, 30.0f);
  engine::Object::DestroyImmediate(terrian->gameObject());
  EXPECT_EQ(road.ProjectPoint(engine::Vector3(1.0f, 2.0f, 3.0f)), engine::Vector3(1.0f, 2.0f, 3.0f));
}

TEST(WorldMapBindingsDocTest, DescribesTheIslandMembers) {
  engine::LuaRegistry registry;
  engine::EngineBindings::Register(registry);
  registry.SetCurrentSet(engine::LuaBindingSet::Client);
  BindScriptHostClasses(registry);  // Terrian's base
  BindVisualsClasses(registry);     // RectsGroup, for PathLine
  BindMarchClasses(registry);       // PathLine, Road's base
  BindWorldMapClasses(registry);
  const std::string doc = registry.Describe(engine::LuaBindingSet::Client);
  for (const char* member :
       {"Terrian:Initiate", "Terrian:CreateBoundary", "Terrian:BuildAlliance", "Terrian.LeftGrid", "Terrian.Scale",
        "TerrainBoundary:InitiateByBytes", "TerrainBoundary:ChangeLine", "TerrainBoundary.Visible",
        "TerrainBoundary.Color", "TerrainWater.BrightRate", "Road.New"})
    EXPECT_NE(doc.find(member), std::string::npos) << member << "\n" << doc;
}

}  // namespace
