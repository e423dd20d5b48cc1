/*
 * Covers Texture2D from decoding a PNG through reading, wrapping and resizing pixels to copying
 * them back from a render target or the screen. Most checks go through GetPixel32, with y counted
 * from the bottom row. Refused calls must leave the texture as it was, and LogCapture counts the
 * messages they write. The active render target is static state, so the last test sets it to null
 * before it ends.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetTestSupport.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

using namespace engine;

TEST(Texture2DTest, LoadImageDecodesPngWithRowZeroAtTheBottom) {
  Texture2D texture;
  ASSERT_TRUE(texture.LoadImage(vtest::SmallPng()));
  EXPECT_EQ(texture.width(), 2);
  EXPECT_EQ(texture.height(), 2);
  EXPECT_EQ(texture.GetPixel32(0, 1), Color32(255, 0, 0, 255));  // top-left of the image
  EXPECT_EQ(texture.GetPixel32(1, 1), Color32(0, 255, 0, 255));
  EXPECT_EQ(texture.GetPixel32(0, 0), Color32(0, 0, 255, 255));
  // The array starts with the bottom row, at y * width + x, so index 1 is pixel (1, 0).
  EXPECT_EQ(texture.GetPixels32()[1], Color32(255, 255, 255, 128));
}

TEST(Texture2DTest, BadImagesFailClearlyAndLeaveTheTexture) {
  std::vector<uint8_t> truncated = vtest::SmallPng();
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> corrupt = vtest::SmallPng();
  // A PNG has 8 signature bytes, then 4 of length, 4 of type and 13 of header data, so the
  // header's checksum takes bytes 29 to 32 and index 30 falls inside it.
  corrupt[30] ^= 0xFF;  // the image header's checksum no longer matches
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}}, {"not a png", vtest::Bytes("GIF89a....")}, {"truncated", truncated}, {"corrupt", corrupt}};
  for (const Case& c : cases) {
    Texture2D texture(3, 1);
    texture.SetPixel(0, 0, Color::red);
    LogCapture log;
    std::string error;
    EXPECT_FALSE(texture.LoadImage(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(log.Count(LogType::Error), 0u) << c.what;  // the caller reports it
    // Without an error string the same failure goes to the log instead, so the count rises from 0
    // to 1.
    EXPECT_FALSE(texture.LoadImage(c.bytes)) << c.what;
    EXPECT_EQ(log.Count(LogType::Error), 1u) << c.what;
    EXPECT_EQ(texture.width(), 3) << c.what;
    EXPECT_EQ(texture.GetPixel(0, 0), Color::red) << c.what;
  }
}

TEST(Texture2DTest, OutOfRangeReadsFollowTheWrapMode) {
  Texture2D texture(3, 1);
  // Red equals x in each pixel, so the red value read back names the column the wrap mode chose.
  for (int x = 0; x < 3; ++x) texture.SetPixel(x, 0, Color(x / 255.0f, 0, 0, 1));
  struct Case {
    TextureWrapMode mode;
    int x;
    int expected;
  };
  // With width 3, Repeat takes -1 to 2. Mirror runs 0 1 2 2 1 0, so 3 reads 2 and 5 reads 0.
  // MirrorOnce reflects -2 to 1, then clamps 9 to 2.
  const Case cases[] = {
      {TextureWrapMode::Repeat, 3, 0}, {TextureWrapMode::Repeat, -1, 2},     {TextureWrapMode::Clamp, 7, 2},
      {TextureWrapMode::Clamp, -4, 0}, {TextureWrapMode::Mirror, 3, 2},      {TextureWrapMode::Mirror, -1, 0},
      {TextureWrapMode::Mirror, 5, 0}, {TextureWrapMode::MirrorOnce, -2, 1}, {TextureWrapMode::MirrorOnce, 9, 2},
  };
  for (const Case& c : cases) {
    texture.SetWrapMode(c.mode);
    EXPECT_EQ(texture.GetPixel32(c.x, 0).r, c.expected) << int(c.mode) << " x=" << c.x;
  }
  texture.SetPixel(5, 0, Color::white);  // outside: ignored
  EXPECT_EQ(texture.GetPixel32(2, 0).r, 2);
}

TEST(Texture2DTest, ResizeAndPixelArraysCheckSizes) {
  Texture2D texture(2, 2);
  LogCapture log;
  // A 2 x 2 texture needs four pixels, so three are refused.
  EXPECT_FALSE(texture.SetPixels32(std::vector<Color32>(3)));
  EXPECT_TRUE(texture.Resize(4, 1));
  EXPECT_EQ(texture.GetPixels32().size(), 4u);
  EXPECT_FALSE(texture.Resize(-1, 2));
  EXPECT_FALSE(texture.Resize(Texture2D::kMaxSide + 1, 1));
  EXPECT_EQ(texture.width(), 4);
  texture.Apply();
  texture.Apply();
  // Each Apply counts as an upload, even with no change in between.
  EXPECT_EQ(texture.uploadCount(), 2);
}

TEST(Texture2DTest, ReadPixelsCopiesARectangleOfTheActiveTarget) {
  const Color32 red(255, 0, 0, 255), blue(0, 0, 255, 255), clear(0, 0, 0, 0);
  auto target = std::make_shared<RenderTexture>(4, 4);
  target->Create();
  target->pixels().Fill(red);
  target->pixels().Set(2, 1, blue);
  RenderTexture::SetActive(target);

  Texture2D shot(3, 3);
  shot.ReadPixels(Rect(1, 1, 2, 2), 1, 0);  // the target's (1..2, 1..2) at the texture's (1..2, 0..1)
  EXPECT_EQ(shot.GetPixel32(0, 0), clear);
  EXPECT_EQ(shot.GetPixel32(1, 0), red);
  // Blue lies at (2, 1) in the target: less the rectangle's corner (1, 1), plus the destination
  // (1, 0), gives (2, 0).
  EXPECT_EQ(shot.GetPixel32(2, 0), blue);
  EXPECT_EQ(shot.GetPixel32(2, 1), red);
  EXPECT_EQ(shot.GetPixel32(2, 2), clear);
  EXPECT_EQ(shot.uploadCount(), 0) << "Apply uploads";

  // Partly outside the target and the texture: the overlap is copied, each miss told once.
  LogCapture log;
  Texture2D edge(2, 2);
  // Only (3, 3) of the target exists and only (1, 1) of the texture can take it, so a single pixel
  // is copied.
  edge.ReadPixels(Rect(3, 3, 2, 2), 1, 1);
  EXPECT_EQ(log.Count("outside the 4 x 4 target"), 1u);
  EXPECT_EQ(log.Count("does not fit"), 1u);
  EXPECT_EQ(edge.GetPixel32(1, 1), red);
  EXPECT_EQ(edge.GetPixel32(0, 0), clear);
  edge.ReadPixels(Rect(-1e30f, 0, 1e30f, 1), 0, 0);  // no endless loop on absurd rectangles
  EXPECT_EQ(log.Count("outside"), 2u);

  // Without an active render texture the screen is read.
  RenderTexture::SetActive(nullptr);
  Graphics::Blit(target, nullptr);
  // Set again after the blit, so that the read below takes the screen whatever target the blit
  // left active.
  RenderTexture::SetActive(nullptr);
  Texture2D screen(1, 1);
  screen.ReadPixels(Rect(0, 0, 1, 1), 0, 0);
  EXPECT_EQ(screen.GetPixel32(0, 0), red);

  target->Release();
  RenderTexture::SetActive(target);
  screen.ReadPixels(Rect(0, 0, 1, 1), 0, 0);
  EXPECT_EQ(log.Count("is not created"), 1u);
  RenderTexture::SetActive(nullptr);
}
