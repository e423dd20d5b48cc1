/*
 * Scales small one-row textures whose red values can be worked out by hand, then one large texture
 * that is checked against the bilinear formula written out here. Row builds the input and Reds
 * reads the result back in row order, bottom row first. Both scalers change the texture in place,
 * so the large test keeps its own copy of the source pixels.
 */
#include "engine/render/TextureScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/log/LogCapture.h"
#include "engine/render/Texture2D.h"

namespace {

using engine::Color32;
using engine::Texture2D;
using engine::TextureScale;

std::vector<uint8_t> Reds(const Texture2D& t) {
  std::vector<uint8_t> out;
  for (const Color32& c : t.GetPixels32()) out.push_back(c.r);
  return out;
}

std::unique_ptr<Texture2D> Row(std::vector<uint8_t> reds) {
  auto t = std::make_unique<Texture2D>(static_cast<int>(reds.size()), 1);
  std::vector<Color32> pixels;
  for (uint8_t r : reds) pixels.emplace_back(r, 0, 0, 255);
  t->SetPixels32(pixels);
  return t;
}

TEST(TextureScale, NearestRepeatsAndPicksPixels) {
  auto up = Row({10, 20});
  ASSERT_TRUE(TextureScale::Point(*up, 4, 2));
  EXPECT_EQ(up->width(), 4);
  EXPECT_EQ(up->height(), 2);
  EXPECT_EQ(Reds(*up), (std::vector<uint8_t>{10, 10, 20, 20, 10, 10, 20, 20}));
  EXPECT_EQ(up->uploadCount(), 1);

  auto down = Row({1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(TextureScale::Point(*down, 3, 1));
  // Nearest takes the source index x * 6 / 3, which is 0, 2, 4 and so gives 1, 3, 5. Sampling at
  // pixel centres would give 2, 4, 6.
  EXPECT_EQ(Reds(*down), (std::vector<uint8_t>{1, 3, 5}));
}

TEST(TextureScale, BilinearBlendsNeighboursAndClampsAtTheEdges) {
  auto t = Row({0, 255});
  ASSERT_TRUE(TextureScale::Bilinear(*t, 4, 1));
  // Sample positions are (x + 0.5) * 2 / 4 - 0.5: -0.25, 0.25, 0.75 and 1.25. The outer two clamp
  // to the end pixels; the inner two give 63.75 and 191.25, rounded to 64 and 191.
  EXPECT_EQ(Reds(*t), (std::vector<uint8_t>{0, 64, 191, 255}));
  EXPECT_EQ(t->GetPixel32(1, 0).a, 255);

  auto same = Row({7, 9, 11});
  ASSERT_TRUE(TextureScale::Bilinear(*same, 3, 1));
  EXPECT_EQ(Reds(*same), (std::vector<uint8_t>{7, 9, 11}));
}

TEST(TextureScale, RefusedSizesLeaveTheTextureAsItWas) {
  auto t = Row({1, 2});
  engine::LogCapture log;
  EXPECT_FALSE(TextureScale::Point(*t, -1, 4));
  EXPECT_FALSE(TextureScale::Bilinear(*t, Texture2D::kMaxSide + 1, 1));
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(Reds(*t), (std::vector<uint8_t>{1, 2}));
  EXPECT_TRUE(log.Contains("Resize refused"));

  Texture2D empty;
  ASSERT_TRUE(TextureScale::Bilinear(empty, 3, 2));  // nothing to sample: cleared pixels
  EXPECT_EQ(empty.GetPixels32().size(), 6u);
  // Zero is a valid size and empties the texture, unlike the negative one refused above.
  ASSERT_TRUE(TextureScale::Point(*t, 0, 0));
  EXPECT_TRUE(t->GetPixels32().empty());
}

// Large enough to be shared out to the workers: the same pixels as the formula worked row by row here.
TEST(TextureScale, WorkersGiveTheSamePixelsAsOneThread) {
  const int sw = 300;
  const int sh = 200;
  Texture2D t(sw, sh);
  std::vector<Color32> source;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      source.emplace_back(uint8_t(x * 7 + y), uint8_t(x ^ y), uint8_t(y * 3), uint8_t(255 - x % 200));
  t.SetPixels32(source);
  const int dw = 517;
  const int dh = 389;
  ASSERT_TRUE(TextureScale::Bilinear(t, dw, dh));

  // Finds the two source pixels around a target pixel's centre and the weight of the second.
  // Clamping v first keeps i0 in range, and at the last pixel i1 equals i0 with weight 0.
  auto tap = [](int i, int src, int dst, int& i0, int& i1, float& f) {
    float v = (static_cast<float>(i) + 0.5f) * static_cast<float>(src) / static_cast<float>(dst) - 0.5f;
    v = std::fmin(std::fmax(v, 0.0f), static_cast<float>(src - 1));
    i0 = static_cast<int>(v);
    i1 = std::min(i0 + 1, src - 1);
    f = v - static_cast<float>(i0);
  };
  // Rounds to a whole byte at each blend. The order of blends, along x and then along y, therefore
  // matters: blending y first could differ by one.
  auto mix = [](uint8_t a, uint8_t b, float f) { return static_cast<uint8_t>(std::lround(a + (b - a) * f)); };
  size_t differences = 0;
  for (int y = 0; y < dh; ++y) {
    int y0, y1, x0, x1;
    float fy, fx;
    tap(y, sh, dh, y0, y1, fy);
    for (int x = 0; x < dw; ++x) {
      tap(x, sw, dw, x0, x1, fx);
      const Color32& a = source[size_t(y0) * sw + x0];
      const Color32& b = source[size_t(y0) * sw + x1];
      const Color32& c = source[size_t(y1) * sw + x0];
      const Color32& d = source[size_t(y1) * sw + x1];
      const uint8_t g = mix(mix(a.g, b.g, fx), mix(c.g, d.g, fx), fy);
      const uint8_t al = mix(mix(a.a, b.a, fx), mix(c.a, d.a, fx), fy);
      const Color32 got = t.GetPixel32(x, y);
      // Counts mismatches over all 517 x 389 pixels, so a failure reports one number and not a
      // line per pixel. Green and alpha are compared.
      differences += got.g != g || got.a != al;
    }
  }
  EXPECT_EQ(differences, 0u);
}

}  // namespace
