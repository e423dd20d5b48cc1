#include <gtest/gtest.h>

#include "engine/assets/AssetTestSupport.h"
#include "engine/log/LogCapture.h"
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
  EXPECT_EQ(texture.GetPixels32()[1], Color32(255, 255, 255, 128));
}

TEST(Texture2DTest, BadImagesFailClearlyAndLeaveTheTexture) {
  std::vector<uint8_t> truncated = vtest::SmallPng();
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> corrupt = vtest::SmallPng();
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
    EXPECT_FALSE(texture.LoadImage(c.bytes)) << c.what;
    EXPECT_EQ(log.Count(LogType::Error), 1u) << c.what;
    EXPECT_EQ(texture.width(), 3) << c.what;
    EXPECT_EQ(texture.GetPixel(0, 0), Color::red) << c.what;
  }
}

TEST(Texture2DTest, OutOfRangeReadsFollowTheWrapMode) {
  Texture2D texture(3, 1);
  for (int x = 0; x < 3; ++x) texture.SetPixel(x, 0, Color(x / 255.0f, 0, 0, 1));
  struct Case {
    TextureWrapMode mode;
    int x;
    int expected;
  };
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
  EXPECT_FALSE(texture.SetPixels32(std::vector<Color32>(3)));
  EXPECT_TRUE(texture.Resize(4, 1));
  EXPECT_EQ(texture.GetPixels32().size(), 4u);
  EXPECT_FALSE(texture.Resize(-1, 2));
  EXPECT_FALSE(texture.Resize(Texture2D::kMaxSide + 1, 1));
  EXPECT_EQ(texture.width(), 4);
  texture.Apply();
  texture.Apply();
  EXPECT_EQ(texture.uploadCount(), 2);
}
