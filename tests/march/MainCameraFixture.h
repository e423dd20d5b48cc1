#pragma once
// The route ticker follows the main camera: an engine test whose scene starts with one.
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "support/EngineTest.h"

namespace marchtest {

class MainCameraTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
  }
};

}  // namespace marchtest
