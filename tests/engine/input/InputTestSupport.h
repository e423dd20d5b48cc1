#pragma once
// Fixture for the input tests: a clean engine and clean input before and after each test.
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "support/EngineTest.h"

namespace vtest {

class InputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Input::Reset();
  }
  void TearDown() override {
    engine::Input::Reset();
    EngineTest::TearDown();
  }
  static void Frame() { Frames(1, kFrame); }

  static constexpr float kFrame = 0.1f;
};

}  // namespace vtest
