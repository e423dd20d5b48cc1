/*
 * Checks that the component stamps the real time in its first frame, not when it is added, and
 * then keeps that stamp.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "startup/FPS.h"
#include "support/EngineTest.h"

namespace {

class FPSTest : public vtest::EngineTest {};

TEST_F(FPSTest, NotesTheRealTimeWhenItsFirstFrameStarts) {
  Frames(2, 0.5f);
  engine::Ref<FPS> fps = engine::GameObject::Create("FPS")->AddComponent<FPS>();
  EXPECT_EQ(fps->startTime(), 0.0);
  Frames(1, 0.5f);
  // The third frame of 0.5 s: 3 * 0.5 = 1.5.
  EXPECT_DOUBLE_EQ(fps->startTime(), 1.5);
  EXPECT_EQ(fps->frameCount(), 0);
  Frames(3, 0.5f);
  EXPECT_DOUBLE_EQ(fps->startTime(), 1.5);
  engine::Object::Destroy(fps->gameObject());
  Frames(1);
  EXPECT_FALSE(fps);
}

}  // namespace
