/*
 * Checks Graphics::Blit on actual pixels and on the draws it records. Sources and destinations
 * differ in size so the sampling rule shows, and a null destination means the screen. Recorded
 * draws pile up within a frame, so the expected counts include the earlier blits of the same test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/log/LogCapture.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class GraphicsTest : public vtest::EngineTest {
 protected:
  // Needed because Blit leaves its destination as the active texture.
  void TearDown() override {
    RenderTexture::SetActive(nullptr);
    EngineTest::TearDown();
  }
};

constexpr Color32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

}  // namespace

TEST_F(GraphicsTest, BlitCopiesPixelsScaledAndRecordsDrawsThroughAMaterial) {
  auto source = std::make_shared<RenderTexture>(2, 2);
  source->Create();
  source->pixels().Set(0, 0, kRed);
  source->pixels().Set(1, 0, kGreen);
  source->pixels().Set(0, 1, kBlue);
  source->pixels().Set(1, 1, kWhite);
  auto dest = std::make_shared<RenderTexture>(4, 4);

  Graphics::Blit(source, dest);
  EXPECT_TRUE(dest->IsCreated());
  EXPECT_EQ(RenderTexture::active(), dest);
  // Indexed [y][x], with row 0 at y = 0. Each pixel samples under its centre: x = 1 gives 1.5 / 4
  // * 2 = 0.75, source column 0, and x = 2 gives 1.25, column 1.
  const Color32 expected[4][4] = {{kRed, kRed, kGreen, kGreen},
                                  {kRed, kRed, kGreen, kGreen},
                                  {kBlue, kBlue, kWhite, kWhite},
                                  {kBlue, kBlue, kWhite, kWhite}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest->pixels().Get(x, y), expected[y][x]) << x << "," << y;

  // Down to one pixel: the source pixel under its centre.
  auto tiny = std::make_shared<RenderTexture>(1, 1);
  // The centre falls at 0.5 * 2 = 1.0 on both axes, which picks source pixel (1, 1), the white
  // one.
  Graphics::Blit(source, tiny);
  EXPECT_EQ(tiny->pixels().Get(0, 0), kWhite);

  auto material = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  Graphics::Blit(dest, nullptr, material, 2);
  EXPECT_EQ(RenderTexture::active(), nullptr);
  // Blitting through a material also leaves the source set as its main texture.
  EXPECT_EQ(material->mainTexture(), dest);
  const PixelBuffer& screen = Graphics::screenPixels();
  EXPECT_EQ(screen.width(), Screen::width());
  EXPECT_EQ(screen.Get(0, 0), kRed);
  EXPECT_EQ(screen.Get(Screen::width() - 1, Screen::height() - 1), kWhite);

  auto draws = RenderRecorder::Instance().draws();
  // In order: source to dest, source to tiny, dest to the screen.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].kind, DrawKind::Blit);
  EXPECT_EQ(draws[0].source, source);
  EXPECT_EQ(draws[0].target, dest);
  EXPECT_EQ(draws[0].material, nullptr);
  EXPECT_EQ(draws[2].material, material);
  EXPECT_EQ(draws[2].pass, 2);
  EXPECT_EQ(draws[2].target, nullptr);

  Frames(1);
  EXPECT_TRUE(RenderRecorder::Instance().draws().empty()) << "each frame starts a new record";
}

TEST_F(GraphicsTest, BlitTakesTexturePixelsAndRefusesNothingToDraw) {
  auto image = std::make_shared<Texture2D>(1, 2);
  image->SetPixel(0, 0, Color(1, 0, 0, 1));
  image->SetPixel(0, 1, Color(0, 0, 1, 1));
  // The single column stretches over three while the two rows map one to one, so the last column
  // shows both colours.
  auto dest = std::make_shared<RenderTexture>(3, 2);
  Graphics::Blit(image, dest);
  EXPECT_EQ(dest->pixels().Get(2, 0), kRed);
  EXPECT_EQ(dest->pixels().Get(2, 1), kBlue);

  LogCapture log;
  Graphics::Blit(nullptr, dest);
  EXPECT_EQ(log.Count("no source texture"), 1u);
  EXPECT_EQ(dest->pixels().Get(2, 1), kBlue);
  // The refused blit leaves no record; the one draw is the earlier image copy.
  EXPECT_EQ(RenderRecorder::Instance().draws().size(), 1u);

  // A material may draw without a source; the pixels stay as they were.
  auto material = std::make_shared<Material>(Shader::Find("Unlit/Color"));
  Graphics::Blit(nullptr, dest, material);
  EXPECT_EQ(dest->pixels().Get(2, 1), kBlue);
  EXPECT_EQ(RenderRecorder::Instance().draws().size(), 2u);
}
