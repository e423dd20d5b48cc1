/*
 * Drives the effect components from Lua and checks what arrives on the C++ side, and the other way
 * round. Scripts report through the global table Events, which the fixture creates after the host
 * has started and which Events() reads and empties. The tests cover render callbacks forwarded to
 * a script, property and method bindings, the argument ranges those bindings enforce, and Lua
 * functions kept as callbacks.
 */
#include "visuals/EffectsBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "script_host/ScriptHostFixture.h"
#include "visuals/CameraRenderSensor.h"
#include "visuals/MeshFramePlayer.h"
#include "visuals/MeshFramePlayerManager.h"
#include "visuals/PreBlurOnce.h"
#include "world_map/TerrainScreen_Fog.h"
#include "world_map/TerrainScreen_Scanner.h"

namespace {

// Each method appends its own name to the global Events, so the table records both which render
// moments arrived and in what order.
const char* kSensor = R"lua(
  local M = {}
  function M:OnPreCull() table.insert(Events, "OnPreCull") end
  function M:OnPreRender() table.insert(Events, "OnPreRender") end
  function M:OnPostRender() table.insert(Events, "OnPostRender") end
  return M
)lua";

class EffectsBindingsTest : public vtest::ScriptHostTest {
 protected:
  // The manager's settings are static and outlive a test, so they are reset here and again in
  // TearDown. Components and bindings are registered before the script host starts, and Events is
  // created last, once there is a Lua state to run it in.
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    MeshFramePlayerManager::ResetSettings();
    RegisterEffectsComponents();
    RegisterEffectsBindings();
    StartWithScripts("lua_fx", {Script("Sensor", kSensor)});
    Host_().LoadLuaBundle("lua_fx");
    Host_().Initiate();
    Run("Events = {}");
  }
  void TearDown() override {
    vtest::ScriptHostTest::TearDown();
    MeshFramePlayerManager::ResetSettings();
  }

  // Reading also replaces the table with an empty one, so each call returns just what was recorded
  // since the call before. The loop starts at 1 because Lua sequences do.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    const engine::LuaTable events = lua().GetTable("Events");
    for (int i = 1; i <= events.Length(); ++i) out.push_back(events.Get(i).AsString());
    Run("Events = {}");
    return out;
  }
};

TEST_F(EffectsBindingsTest, CameraSensorForwardsTheRenderMomentsToItsScript) {
  auto* object = engine::GameObject::Create("Cam");
  object->AddComponent<engine::Camera>();
  // The object is inactive while the sensor is added, so the script name is already set when
  // activation lets the component start.
  object->SetActive(false);
  auto* sensor = object->AddComponent<Vantor::CameraRenderSensor>();
  sensor->lua = "Sensor";
  object->SetActive(true);
  Frames(1);
  EXPECT_EQ(Events(), (std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender"}));
  sensor->SetEnabled(false);
  Frames(1);
  EXPECT_TRUE(Events().empty());
}

TEST_F(EffectsBindingsTest, ScriptsDriveTheScannerFogAndManager) {
  auto* object = engine::GameObject::Create("Cam");
  object->AddComponent<engine::Camera>();
  auto mat = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
  object->AddComponent<TerrainScreen_Scanner>()->mat = mat;
  auto fogMat = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
  object->AddComponent<TerrainScreen_Fog>()->mat = fogMat;
  // The manager passes frames on to functions given to RegistUpdate; without it in the scene Ticks
  // would stay 0.
  engine::GameObject::Create("Anims")->AddComponent<MeshFramePlayerManager>();

  Run(R"lua(
    local go = GameObject.Find("Cam")
    local scanner = go:GetComponent("TerrainScreen_Scanner")
    scanner:SetScanData(6, 3, 4)
    scanner:Show()
    scanner:SetColor(Color(1, 0, 0, 1))
    Range = scanner.scanRange
    local fog = go:GetComponent("TerrainScreen_Fog")
    fog:GetMaterial():SetFloat("_FogDensity", 0.25)
    fog:Enabled(false)
    Ticks = 0
    MeshFramePlayerManager.RegistUpdate(function(dt) Ticks = Ticks + 1 end)
    MeshFramePlayerManager.FrameRate = 10
    MeshFramePlayerManager.LimitFrameRate = true
    Rate = MeshFramePlayerManager.FrameRate
  )lua");
  // The script leaves its results in globals, which later chunks read back as return values.
  EXPECT_EQ(Run("return Range").AsNumber(), 6);
  EXPECT_FLOAT_EQ(mat->GetFloat("_ScanX"), 3.0f);
  EXPECT_EQ(mat->GetColor("_LeadColor"), engine::Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(fogMat->GetFloat("_FogDensity"), 0.25f);
  EXPECT_FALSE(object->GetComponent<TerrainScreen_Fog>()->enabled());
  EXPECT_EQ(Run("return Rate").AsNumber(), 10);
  // At 10 per second the interval is 0.1 s, which two frames of 0.05 s fill, so four frames give 2
  // ticks.
  Frames(4, 0.05f);  // 10 per second: every other frame
  EXPECT_EQ(Run("return Ticks").AsNumber(), 2);
}

// The downsample is a shift of the screen size: values a shift cannot take are refused, the old one stays.
TEST_F(EffectsBindingsTest, DownsamplesOutsideTheirRangeAreRefused) {
  auto* blur = engine::GameObject::Create("Overlay")->AddComponent<engine::Camera>()->gameObject()
                   ->AddComponent<PreBlurOnce>();
  // The cast hands Lua the pointer as an engine object, the common base, rather than as the
  // concrete component type.
  lua().SetGlobal("B", engine::LuaValue(static_cast<engine::Object*>(blur)));
  // In Lua 0/0 is NaN, for which every ordered comparison is false, so a check written as "below
  // the minimum or above the maximum" would let it through. 32 is the first shift too wide for a
  // 32-bit integer.
  for (const char* value : {"-1", "32", "40", "0/0"}) {
    const std::string error = Fail(std::string("B.downsample = ") + value);
    // The value counts as argument 2 because the object it is assigned on is argument 1.
    EXPECT_NE(error.find("bad argument #2 to 'PreBlurOnce.downsample' (number out of range: integer 0..8)"),
              std::string::npos)
        << value << ": " << error;
  }
  EXPECT_EQ(blur->downsample, 1);
  Run("B.downsample = 3");
  EXPECT_EQ(blur->downsample, 3);
}

TEST_F(EffectsBindingsTest, ScriptCallbacksAreKnownAgainByTheirFunction) {
  // Model "box": "spin" (id 1), 4 frames at 4 per second.
  MeshAnimationFrameResource::RegisterAssetType();
  std::string frames;
  for (int i = 0; i < 4; ++i) frames += std::string(i ? "," : "") + R"({"vertices": [[0,0,0]]})";
  const std::string json =
      R"({"_modelName": "box", "_framData": [{"_id": 1, "_name": "spin", "_framePerSecond": 4, "_frames": [)" +
      frames + "]}]}";
  engine::BundleWriter writer;
  ASSERT_TRUE(writer.Add("Assets/Resources/box.asset", "meshanimation", std::vector<uint8_t>(json.begin(), json.end()))
                  .ok());
  auto bytes = writer.ToBytes();
  ASSERT_TRUE(bytes.ok());
  auto builtin = engine::AssetBundle::LoadFromMemory(std::move(bytes.value()), "builtin_box");
  engine::Resources::AddBuiltinBundle(builtin);
  engine::GameObject::Create("Anims")->AddComponent<MeshFramePlayerManager>();
  auto* unit = engine::GameObject::Create("Unit");
  // The object stays inactive until the filter and the model name are set, so the player starts
  // with both in place.
  unit->SetActive(false);
  auto* player = unit->AddComponent<MeshFramePlayer>();
  player->_meshFilter = unit->AddComponent<engine::MeshFilter>();
  player->_modelName = "box";
  unit->SetActive(true);

  // With 4 frames, position 0.5 is frame 2 and position 0 is frame 0. The function is also kept in
  // the global Half, because a later chunk must pass the very same function value to remove it; a
  // new function with the same body would be a different one.
  Run(R"lua(
    local player = GameObject.Find("Unit"):GetComponent("MeshFramePlayer")
    local half = function() table.insert(Events, "half") end
    player:RegisterCallback("spin", 0.5, half)
    player:RegisterCallback("spin", 0.5, half)
    player:RegisterCallback("spin", 0, function() table.insert(Events, "start") end)
    player:SetLoop(true)
    player:Play("spin", false)
    Half = half
  )lua");
  // Each step of 0.25 s is one frame at 4 per second. The three steps reach frames 1, 2 and 3, so
  // "start" is due on the first and "half" on the second.
  Frames(3, 0.25f);
  EXPECT_EQ(Events(), (std::vector<std::string>{"start", "half"}));  // registered twice, called once
  Run(R"lua(GameObject.Find("Unit"):GetComponent("MeshFramePlayer"):UnRegisterCallback("spin", Half))lua");
  // The first step goes from frame 3 to the wrap and the other three reach frame 3 again, passing
  // frame 2, where "half" would have fired.
  Frames(4, 0.25f);  // the wrap fires "start" for the new loop, and "half" is gone
  EXPECT_EQ(Events(), (std::vector<std::string>{"start"}));
  // A speed that is no number (it became a frame index) or out of range is refused.
  for (const char* speed : {"0/0", "math.huge", "-1e30"}) {
    const std::string error =
        Fail(std::string("GameObject.Find('Unit'):GetComponent('MeshFramePlayer'):SetSpeed(") + speed + ")");
    EXPECT_NE(error.find("bad argument #2 to 'MeshFramePlayer:SetSpeed' (number out of range: number -1000..1000)"),
              std::string::npos)
        << speed << ": " << error;
  }
  // The player is destroyed and a frame is run before the bundle is unloaded, so no live player is
  // left holding its meshes.
  engine::Object::Destroy(unit);
  Frames(1);
  builtin->Unload(true);
}

}  // namespace
