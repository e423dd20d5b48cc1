#pragma once
// The zoned terrain's tests: a real Lua host whose default module answers "IsIntersect" and "GetGridColor"
// from globals and counts what it is asked, a top-down orthographic main camera, and the root with its two
// child meshes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaBindings.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "script_host/ScriptHostFixture.h"
#include "world_map/MyGridMesh.h"
#include "world_map/MyTerrian.h"
#include "world_map/MyTerrianMesh.h"
#include "world_map/ZonedBindings.h"
#include "world_map/ZonedComponents.h"

namespace zonedtest {

// Blocked["x,z"] = true makes a tile not placeable; GridColor, when set, is the colour of every tile;
// OnAsk, when set, is called with the module and the tile before the placement question is answered.
inline const char* kZonedModule = R"lua(
  local M = {}
  function M:Awake() Terrain = self end
  function M:LateUpdate() LateCount = LateCount + 1 end
  function M:IsIntersect(x, z)
    IntersectAsks = IntersectAsks + 1
    if OnAsk then OnAsk(self, x, z) end
    return not Blocked[x .. "," .. z]
  end
  function M:GetGridColor(x, z)
    ColorAsks = ColorAsks + 1
    return GridColor or Color.New(x / 1000, z / 1000, 0.5, 1)
  end
  return M
)lua";

class ZonedTerrainTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    RegisterZonedBindings();
    RegisterZonedComponents();
    StartWithScripts("lua_zoned", {Script("World/ZonedTerrain", kZonedModule)});
    Host_().LoadLuaBundle("lua_zoned");
    Host_().Initiate();
    Run("LateCount = 0 IntersectAsks = 0 ColorAsks = 0 Blocked = {} GridColor = nil");
  }
  void TearDown() override {
    engine::LuaBindings::Remove(&BindZonedClasses);
    vtest::ScriptHostTest::TearDown();
  }

  // Looks straight down on (x, z): sees x ± size × aspect and z ± size (before the viewport margins).
  engine::Camera* MakeCamera(float x, float z, float size, float aspect = 1.0f) {
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({x, 50, z});
    go->transform()->SetRotation(engine::Quaternion::Euler(90, 0, 0));
    engine::Camera* cam = go->AddComponent<engine::Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(size);
    cam->SetAspect(aspect);
    return cam;
  }

  // The root with a ground and a grid child, as a scene sets it up.
  MyTerrian* MakeTerrain() {
    engine::GameObject* root = engine::GameObject::Create("Terrain");
    // Inactive until the script is named, so that its creation event binds that module.
    root->SetActive(false);
    terrain_ = root->AddComponent<MyTerrian>();
    terrain_->lua = "World/ZonedTerrain";
    root->SetActive(true);
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->transform()->SetParent(root->transform(), false);
    ground->AddComponent<engine::MeshFilter>();
    ground->AddComponent<engine::MeshRenderer>();
    terrain_->groundMesh = ground->AddComponent<MyTerrianMesh>();
    engine::GameObject* grid = engine::GameObject::Create("Grid");
    grid->transform()->SetParent(root->transform(), false);
    grid->AddComponent<engine::MeshFilter>();
    grid->AddComponent<engine::MeshRenderer>();
    terrain_->gridMesh = grid->AddComponent<MyGridMesh>();
    return terrain_;
  }

  MyTerrianMesh* ground() { return terrain_->groundMesh.get(); }
  MyGridMesh* grid() { return terrain_->gridMesh.get(); }
  int Global(const char* name) { return static_cast<int>(lua().GetGlobal(name).AsNumber()); }

  MyTerrian* terrain_ = nullptr;
};

}  // namespace zonedtest
