/*
 * Checks that ShotPicture only queues a request, and that the queue is served in call order after
 * the next frame's cameras have drawn. The background turns from red to green between request and
 * frame, so a green pixel proves the late read.
 */
#include "visuals/ScreenShot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "support/EngineTest.h"

namespace {

using vtest::EngineTest;
using ScreenShotTest = EngineTest;

TEST_F(ScreenShotTest, ReadsTheFinishedScreenAtTheEndOfTheFrameInRequestOrder) {
  auto* camera = engine::GameObject::Create("Cam")->AddComponent<engine::Camera>();
  camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(engine::Color(1, 0, 0, 1));
  Frames(1);
  auto* shot = engine::GameObject::Create("Shot")->AddComponent<ScreenShot>();
  auto a = std::make_shared<engine::Texture2D>(8, 8);
  auto b = std::make_shared<engine::Texture2D>(4, 4);
  std::vector<std::string> calls;
  shot->ShotPicture(a, 10, 20, 8, 8, [&](const std::shared_ptr<engine::Texture2D>& t) {
    EXPECT_EQ(t, a);
    calls.push_back("a");
  });
  shot->ShotPicture(b, 0, 0, 2, 2, [&](const std::shared_ptr<engine::Texture2D>& t) {
    EXPECT_EQ(t, b);
    calls.push_back("b");
  });
  EXPECT_TRUE(calls.empty());  // returns at once
  // What this frame's cameras draw is what the shots see.
  camera->SetBackgroundColor(engine::Color(0, 1, 0, 1));
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a->GetPixel32(0, 0), engine::Color32(0, 255, 0, 255));
  EXPECT_EQ(a->GetPixel32(7, 7), engine::Color32(0, 255, 0, 255));
  // One upload for 64 copied pixels: the texture is sent once per shot, not per pixel.
  EXPECT_EQ(a->uploadCount(), 1);
  // Only the rectangle is copied, to the texture's pixel (0, 0).
  EXPECT_EQ(b->GetPixel32(1, 1), engine::Color32(0, 255, 0, 255));
  // The rectangle is 2 x 2 in a 4 x 4 texture, so pixel (2, 2) lies just outside and stays blank.
  EXPECT_EQ(b->GetPixel32(2, 2), engine::Color32(0, 0, 0, 0));
  Frames(2);
  // Served requests are dropped, so two more frames add no calls.
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
