#include <gtest/gtest.h>

#include <vector>

#include "engine/render/PixelBuffer.h"

using namespace engine;

namespace {
constexpr Color32 kClear(0, 0, 0, 0), kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255);
}  // namespace

TEST(PixelBufferTest, WholeClearsStayOneColourUntilAPixelDiffers) {
  PixelBuffer px;
  px.Reset(5, 3);
  EXPECT_TRUE(px.uniform());
  EXPECT_EQ(px.Get(4, 2), kClear);
  px.FillRect(-10, -10, 100, 100, kRed);  // covers everything
  EXPECT_TRUE(px.uniform());
  px.Set(1, 1, kRed);  // the same colour changes nothing
  EXPECT_TRUE(px.uniform());

  px.FillRect(3, 1, 10, 1, kBlue);  // clipped at the right edge
  EXPECT_FALSE(px.uniform());
  EXPECT_EQ(px.Get(2, 1), kRed);
  EXPECT_EQ(px.Get(3, 1), kBlue);
  EXPECT_EQ(px.Get(4, 1), kBlue);
  EXPECT_EQ(px.Get(3, 2), kRed);
  EXPECT_EQ(px.Get(5, 1), kClear) << "outside reads as transparent black";
  px.FillRect(7, 0, 2, 2, kBlue);  // wholly outside
  px.Set(-1, 0, kBlue);
  EXPECT_EQ(px.Get(0, 0), kRed);

  PixelBuffer copy;
  copy.Reset(5, 3);
  copy.CopyFrom(px);
  EXPECT_EQ(copy.Get(4, 1), kBlue);
  px.Fill(kRed);
  copy.CopyFrom(px);
  EXPECT_TRUE(copy.uniform());
  EXPECT_EQ(copy.Get(4, 1), kRed);

  copy.Free();
  EXPECT_EQ(copy.width(), 0);
  EXPECT_EQ(copy.Get(0, 0), kClear);
}

TEST(PixelBufferTest, CopiesScaleToTheNearestSourcePixel) {
  // A 3 x 1 row of red, blue, red stretched to 6 and shrunk to 2.
  const std::vector<Color32> row = {kRed, kBlue, kRed};
  PixelBuffer wide;
  wide.Reset(6, 2);
  wide.CopyFrom(row, 3, 1);
  const Color32 expected[6] = {kRed, kRed, kBlue, kBlue, kRed, kRed};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(wide.Get(x, 0), expected[x]) << x;
    EXPECT_EQ(wide.Get(x, 1), expected[x]) << x;
  }
  PixelBuffer narrow;
  narrow.Reset(2, 1);
  narrow.CopyFrom(wide);
  EXPECT_EQ(narrow.Get(0, 0), kRed);
  EXPECT_EQ(narrow.Get(1, 0), kRed);

  // Too few pixels for the size given: a clear, not a read past the end.
  narrow.CopyFrom(std::span<const Color32>(row).first(2), 3, 1);
  EXPECT_EQ(narrow.Get(0, 0), kClear);
}
