#pragma once
// Fixture for tests that use the scene: a clean engine on the virtual clock before and after each test.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace vtest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Engine::Instance().Reset(); }
  void TearDown() override { engine::Engine::Instance().Reset(); }

  // Runs n frames of dt seconds each.
  static void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick(dt);
  }
};

}  // namespace vtest
