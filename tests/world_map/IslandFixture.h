#pragma once
// A small island map for the terrain tests: a Terrian root with its ground, grid and water children and a
// top-down orthographic main camera that the tests aim. The map is 1000 × 1000 tiles of 2 units with the land
// square (edge 956 … 1044 on both axes) round its centre; the window is 10 × 10 tiles of 2 cells each.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "support/EngineTest.h"
#include "world_map/GridMesh.h"
#include "world_map/TerrainWater.h"
#include "world_map/Terrian.h"
#include "world_map/TerrianMesh.h"

namespace islandtest {

class IslandTest : public vtest::EngineTest {
 protected:
  static constexpr float kShoreX = 956.0f;  // the land square's west edge
  static constexpr float kCenter = 1000.0f;

  void SetUp() override {
    EngineTest::SetUp();
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetAspect(1.0f);
    camera->SetNearClipPlane(0.1f);
    camera->SetFarClipPlane(500.0f);
    cam->transform()->SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    Aim(kCenter, kCenter, 100.0f);

    root = engine::GameObject::Create("Terrain");
    terrian = root->AddComponent<Terrian>();
    ground = Child("Ground")->AddComponent<TerrianMesh>();
    grid = Child("Grid")->AddComponent<GridMesh>();
    water = Child("Water")->AddComponent<TerrainWater>();
    terrian->groundMesh = ground;
    terrian->gridMesh = grid;
    terrian->water = water;
  }

  engine::GameObject* Child(const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(root->transform(), false);
    go->AddComponent<engine::MeshFilter>();
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shader::ErrorShader()));
    return go;
  }

  // Looks straight down at (x, z), seeing halfSize units to each side.
  void Aim(float x, float z, float halfSize) {
    camera->transform()->SetPosition(engine::Vector3(x, 50.0f, z));
    camera->SetOrthographicSize(halfSize);
  }

  void Initiate(float scale = 1.0f) {
    terrian->Scale = scale;
    terrian->Initiate(2, 1000, 1000, 4, 40, 2.0f, 2, 10, 10, 2, 0.3f, 0.5f);
  }

  // Zoom 1 at (x, z), then one frame for the late rebuild.
  void BuildAt(float x, float z) {
    terrian->SetScale(1.0f, x, z);
    Frames(1);
  }

  engine::Camera* camera = nullptr;
  engine::GameObject* root = nullptr;
  Terrian* terrian = nullptr;
  TerrianMesh* ground = nullptr;
  GridMesh* grid = nullptr;
  TerrainWater* water = nullptr;
};

}  // namespace islandtest
