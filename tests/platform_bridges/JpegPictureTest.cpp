#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/JpegEncoder.h"
#include "engine/render/Texture2D.h"
#include "platform_bridges/PlatformUtilies.h"
#include "support/LoopbackHttpServer.h"

namespace {

// A 21 x 14 colour picture with 2 x 2 chroma subsampling and a restart marker every two blocks, made by a
// common JPEG library; the expected pixels are that library's decoding (plain upsampling).
const char* kSubsampledJpegHex =
    "ffd8ffe000104a46494600010100000100010000ffdb0043000302020302020303030304030304050805050404050a070706080c0a0c0c0b"
    "0a0b0b0d0e12100d0e110e0b0b1016101113141515150c0f171816141812141514ffdb00430103040405040509050509140d0b0d14141414"
    "14141414141414141414141414141414141414141414141414141414141414141414141414141414141414141414ffc0001108000e001503"
    "012200021101031101ffc4001f0000010501010101010100000000000000000102030405060708090a0bffc400b510000201030302040305"
    "0504040000017d01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a2526272829"
    "2a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293949596979899"
    "9aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9"
    "faffc4001f0100030101010101010101010000000000000102030405060708090a0bffc400b5110002010204040304070504040001027700"
    "0102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a3536373839"
    "3a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495969798999aa2a3a4a5a6"
    "a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffdd00040002ff"
    "da000c03010002110311003f00f973c39f05bfb076fee3cff3bdb6e31f9fad7a97873e0b7f60edfdc79fe6fb6dc63f3f5afa63c39f0b2cf4"
    "1dbca4fe6fb6dc63f3f5af52f0efc2cb3d076f293f9bedb718fcfd6b9f34e379e12faba1ec3fedff00ab73ff00e9ef6df3f677e963e17817"
    "c45a92e4d5bbff00e4dfe56fc4f97b4af82dfd836dfea3cff37db6e31f9fad15f75695f0b6cf41b6ea93f9bedb718fcfd68afcea7e234f2c"
    "93c27d7de0f97fe5cfb3f6bc97d7f8967cdcd7e6df4e6e5e87f65e13c43a93a10959cb4df6fc0fffd9";

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

class JpegPictureTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_.File(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  vtest::ScratchDir dir_;
};

TEST_F(JpegPictureTest, ASubsampledPictureWithRestartsDecodesAsTheReferenceDoes) {
  const auto texture = PlatformUtilies::LoadImageAsTexture(Write("c.jpg", FromHex(kSubsampledJpegHex)));
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->width(), 21);
  ASSERT_EQ(texture->height(), 14);
  struct Case {
    int x, top;  // row counted from the top, as the file stores it
    engine::Color32 want;
  };
  for (const Case& c : {Case{0, 0, {5, 0, 33, 255}}, Case{20, 13, {255, 254, 45, 255}},
                        Case{10, 7, {133, 132, 202, 255}}, Case{3, 12, {29, 236, 192, 255}}}) {
    const engine::Color32 got = texture->GetPixel32(c.x, 13 - c.top);
    EXPECT_NEAR(got.r, c.want.r, 1) << c.x << "," << c.top;
    EXPECT_NEAR(got.g, c.want.g, 1) << c.x << "," << c.top;
    EXPECT_NEAR(got.b, c.want.b, 1) << c.x << "," << c.top;
  }
}

TEST_F(JpegPictureTest, APictureWrittenAsJpegLoadsBackUprightAndClose) {
  engine::Texture2D source(40, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) source.SetPixel(x, y, engine::Color(x / 39.0f, y / 23.0f, 0.25f, 1.0f));
  const auto texture = PlatformUtilies::LoadImageAsTexture(Write("r.jpg", engine::JpegEncoder::Encode(source, 90)));
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->width(), 40);
  ASSERT_EQ(texture->height(), 24);
  int worst = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) {
      const engine::Color32 a = source.GetPixel32(x, y), b = texture->GetPixel32(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 8);
}

TEST_F(JpegPictureTest, ProgressiveAndDamagedFilesGiveNull) {
  std::vector<uint8_t> jpeg = engine::JpegEncoder::Encode(engine::Texture2D(16, 16), 75);
  std::vector<uint8_t> progressive = jpeg;
  for (size_t i = 0; i + 1 < progressive.size(); ++i)
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xC0) progressive[i + 1] = 0xC2;
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(Write("p.jpg", progressive)), nullptr);
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(Write("t.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 200))),
            nullptr);
  // A frame header claiming a picture beyond the texture limits is refused before anything is allocated.
  std::vector<uint8_t> huge = jpeg;
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(Write("h.jpg", huge)), nullptr);
}

}  // namespace
