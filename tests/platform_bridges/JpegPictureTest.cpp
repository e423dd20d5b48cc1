/*
 * Tests the JPEG encoder and decoder in memory, and the texture loader on files in a scratch
 * folder. Pictures come from three sources: a fixed hex dump, the engine's encoder, and libjpeg
 * called directly for grey, progressive and specially scanned files. Since JPEG is lossy, results
 * are compared by the worst channel difference against a tolerance. The later tests damage valid
 * files or falsify their headers and expect a refusal with a reason, or a null texture from the
 * loader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/JpegDecoder.h"
#include "engine/render/JpegEncoder.h"
#include "engine/render/JpegErrorHandler.h"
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

// Two digits make one byte, so "ffd8" gives 255 and 216. A lone digit at the end is ignored.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// A smooth test pattern (no edge within 48 x 32), channel c of pixel (x, y) counted from the top.
uint8_t Pattern(int x, int y, int c) { return static_cast<uint8_t>(std::min(255, 16 + 3 * x + 2 * y + 30 * c)); }

// The pattern written by libjpeg itself, in modes the engine's encoder does not offer; empty on failure.
std::vector<uint8_t> EncodeWithLibjpeg(int width, int height, bool grey, bool progressive,
                                       const std::vector<jpeg_scan_info>& script = {}) {
  // A grey picture has one sample per pixel and uses channel 0 of the pattern.
  const int channels = grey ? 1 : 3;
  std::vector<uint8_t> samples(static_cast<size_t>(width * height * channels));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        samples[static_cast<size_t>((y * width + x) * channels + c)] = Pattern(x, y, c);
  // The struct's destructor releases libjpeg's state and the output buffer on the normal path and
  // on the error path alike. Both members start zeroed, so it can also run when setup failed
  // early.
  struct Compression {
    jpeg_compress_struct info{};
    engine::JpegErrorHandler errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~Compression() {
      jpeg_destroy_compress(&info);
      std::free(buffer);
    }
  } c;
  // The handler must be in place before jpeg_create_compress, which may already report an error
  // through it.
  c.errors.Attach(c.info);
  // setjmp returns 0 the first time. When libjpeg fails later, control comes back here with
  // another value and the function returns an empty vector. The samples are built before this
  // point, so they are not affected by the jump.
  if (setjmp(c.errors.jump) != 0) return {};
  jpeg_create_compress(&c.info);
  // libjpeg allocates and enlarges this buffer itself and stores its address and size in c;
  // releasing it is left to the caller, hence the free in the destructor.
  jpeg_mem_dest(&c.info, &c.buffer, &c.size);
  c.info.image_width = static_cast<JDIMENSION>(width);
  c.info.image_height = static_cast<JDIMENSION>(height);
  c.info.input_components = channels;
  c.info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. Quality, progression and
  // the scan list follow because this call would overwrite them.
  jpeg_set_defaults(&c.info);
  jpeg_set_quality(&c.info, 95, TRUE);
  if (progressive) jpeg_simple_progression(&c.info);
  // A given script replaces the scan list set up by the progressive flag. libjpeg keeps just the
  // pointer, so the vector must stay alive until compression has finished.
  if (!script.empty()) {
    c.info.scan_info = script.data();
    c.info.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&c.info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop. Rows are handed over
  // one at a time, top row first.
  while (c.info.next_scanline < c.info.image_height) {
    JSAMPROW row = samples.data() + static_cast<size_t>(c.info.next_scanline) * width * channels;
    jpeg_write_scanlines(&c.info, &row, 1);
  }
  // Writes out the remaining data and the end marker; buffer and size are final only after this.
  jpeg_finish_compress(&c.info);
  // The bytes are copied into the result before c is destroyed and frees the buffer.
  return {c.buffer, c.buffer + c.size};
}

// Decodes with the limits that textures have. Tests of the limits themselves call the decoder
// directly with their own values.
std::optional<engine::JpegDecoder::Image> Decode(const std::vector<uint8_t>& jpeg, std::string* error = nullptr) {
  return engine::JpegDecoder::Decode(jpeg, engine::Texture2D::kMaxSide, engine::Texture2D::kMaxPixels, error);
}

// Overwrites the frame header's height and width.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> jpeg, int width, int height) {
  // Finds the first baseline (C0) or progressive (C2) frame header and stores each side as two
  // bytes, high byte first: 60000 becomes EA 60. The picture data stays unchanged, so the header
  // then promises more than the file holds.
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height & 0xFF);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width & 0xFF);
      // Stops at the frame header, so that a similar byte pair further on is left alone.
      break;
    }
  return jpeg;
}

// Adds a scratch folder for the tests that load pictures by path; the codec tests work on bytes in
// memory and do without it.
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

// With 2 x 2 subsampling a block group covers 16 x 16 pixels. At 21 x 14 the picture ends inside a
// group on both axes, so the decoder has to cut off the padding.
TEST_F(JpegPictureTest, ASubsampledPictureWithRestartsDecodesAsTheReferenceDoes) {
  const auto texture = PlatformUtilies::LoadImageAsTexture(Write("c.jpg", FromHex(kSubsampledJpegHex)));
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->width(), 21);
  ASSERT_EQ(texture->height(), 14);
  struct Case {
    int x, top;  // row counted from the top, as the file stores it
    engine::Color32 want;
  };
  // Two opposite corners and two inner points, so that a shift, a flip or a lost restart would
  // show.
  for (const Case& c : {Case{0, 0, {5, 0, 33, 255}}, Case{20, 13, {255, 254, 45, 255}},
                        Case{10, 7, {133, 132, 202, 255}}, Case{3, 12, {29, 236, 192, 255}}}) {
    // Textures count rows from the bottom: row 0 of the file is y = 13, and row 13 is y = 0.
    const engine::Color32 got = texture->GetPixel32(c.x, 13 - c.top);
    EXPECT_NEAR(got.r, c.want.r, 1) << c.x << "," << c.top;
    EXPECT_NEAR(got.g, c.want.g, 1) << c.x << "," << c.top;
    EXPECT_NEAR(got.b, c.want.b, 1) << c.x << "," << c.top;
  }
}

// Source and result are compared at the same x and y. Green rises with y, so a picture loaded
// upside down would miss the tolerance by far.
TEST_F(JpegPictureTest, APictureWrittenAsJpegLoadsBackUprightAndClose) {
  engine::Texture2D source(40, 24);
  // Dividing by 39 and 23, the last column and row, makes both ramps run over the full range from
  // 0 to 1.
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

// The tolerance follows the quality: 2 steps at 100, and also at 500, which is held to 100, but 64
// at quality 1. Sizes such as 17 x 9 make the encoder pad the last blocks, and the padding must
// not show in the decoded size.
TEST(JpegCodecTest, EncodedPicturesDecodeToTheirSizeAndClosePixels) {
  struct Case {
    int width, height, quality, tolerance;
  };
  // Sizes off the 8-pixel grid, a single pixel, and qualities beyond the range, which are clamped.
  for (const Case& c : {Case{1, 1, 75, 3}, Case{17, 9, 100, 2}, Case{33, 20, 500, 2}, Case{40, 24, 50, 6},
                        Case{12, 30, 1, 64}}) {
    // The source has alpha 128, which JPEG cannot store; the decoder is expected to fill in 255.
    engine::Texture2D source(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        source.SetPixel(x, y,
                        engine::Color(engine::Color32(Pattern(x, y, 0), Pattern(x, y, 1), Pattern(x, y, 2), 128)));
    std::string error;
    const auto image = Decode(engine::JpegEncoder::Encode(source, c.quality), &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, c.width);
    ASSERT_EQ(image->height, c.height);
    int worst = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // Top row first in the image, bottom row first in the texture; alpha is dropped.
        const engine::Color32 a = source.GetPixel32(x, c.height - 1 - y);
        // The decoded image is a flat array, row after row from the top. At height 9, its row 0 is
        // compared with texture row 8.
        const engine::Color32 b = image->pixels[static_cast<size_t>(y * c.width + x)];
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        ASSERT_EQ(b.a, 255);
      }
    EXPECT_LE(worst, c.tolerance) << c.width << "x" << c.height << " q" << c.quality;
  }
}

TEST(JpegCodecTest, QualityIsClampedAndLowerQualityMakesSmallerFiles) {
  engine::Texture2D source(48, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x)
      source.SetPixel(x, y, engine::Color(engine::Color32(Pattern(x, y, 0), Pattern(y, x, 1), 9, 255)));
  // Equal bytes, not just similar pictures, show that values out of range are treated as the
  // nearest end, 1 or 100.
  EXPECT_EQ(engine::JpegEncoder::Encode(source, -5), engine::JpegEncoder::Encode(source, 1));
  EXPECT_EQ(engine::JpegEncoder::Encode(source, 1000), engine::JpegEncoder::Encode(source, 100));
  EXPECT_LT(engine::JpegEncoder::Encode(source, 10).size(), engine::JpegEncoder::Encode(source, 90).size());
  // For a texture without pixels the encoder returns no bytes; it does not throw.
  EXPECT_TRUE(engine::JpegEncoder::Encode(engine::Texture2D(0, 0)).empty());
}

// Covers the kinds of file the engine's own encoder does not produce, which is why libjpeg writes
// them here. Colour baseline, the fourth combination, is left to the tests above.
TEST(JpegCodecTest, ProgressiveAndGreyPicturesDecodeAsRgba) {
  struct Case {
    bool grey, progressive;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
    std::string error;
    const auto image = Decode(EncodeWithLibjpeg(30, 21, c.grey, c.progressive), &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 30);
    ASSERT_EQ(image->height, 21);
    int worst = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 30; ++x) {
        const engine::Color32 p = image->pixels[static_cast<size_t>(y * 30 + x)];
        EXPECT_EQ(p.a, 255);
        // A grey file has one channel, which the decoder must copy to red, green and blue, so the
        // three have to match exactly while the value itself may be slightly off.
        if (c.grey) {
          EXPECT_TRUE(p.r == p.g && p.g == p.b);
          worst = std::max(worst, std::abs(p.r - Pattern(x, y, 0)));
        } else {
          worst = std::max({worst, std::abs(p.r - Pattern(x, y, 0)), std::abs(p.g - Pattern(x, y, 1)),
                            std::abs(p.b - Pattern(x, y, 2))});
        }
      }
    // The colour case is subsampled 2 x 2 by libjpeg's defaults.
    EXPECT_LE(worst, c.grey ? 3 : 6) << c.grey << c.progressive;
  }
}

// Damaged input has to end in an empty result with an error text, not in a partly filled picture.
TEST(JpegCodecTest, TruncatedAndGarbageFilesFailWithAReason) {
  const std::vector<uint8_t> jpeg = FromHex(kSubsampledJpegHex);
  const std::vector<uint8_t> progressive = EncodeWithLibjpeg(30, 21, false, true);
  std::vector<std::vector<uint8_t>> bad;
  // Cut in the headers, in the tables and within the picture data of either kind.
  for (size_t cut : {size_t(3), size_t(20), size_t(200), size_t(400), size_t(700), jpeg.size() - 10})
    bad.emplace_back(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(cut));
  // Half of a progressive file can hold whole scans that show a coarse picture; it still counts as
  // truncated.
  for (size_t cut : {progressive.size() / 2, progressive.size() - 12})
    bad.emplace_back(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(cut));
  // Begins like a JPEG, so it passes a check of the first bytes and has to fail in the parsing
  // that follows.
  std::vector<uint8_t> garbage = {0xFF, 0xD8, 0xFF};
  // The bytes come from a fixed formula, so a failure can be repeated with the same data.
  for (int i = 0; i < 3000; ++i) garbage.push_back(static_cast<uint8_t>((i * 2654435761u) >> 13));
  bad.push_back(garbage);
  // A baseline file whose frame claims to be progressive.
  std::vector<uint8_t> relabelled = jpeg;
  // Only the marker changes. The scan that follows still has baseline settings, which do not fit a
  // progressive frame.
  for (size_t i = 0; i + 1 < relabelled.size(); ++i)
    if (relabelled[i] == 0xFF && relabelled[i + 1] == 0xC0) relabelled[i + 1] = 0xC2;
  bad.push_back(relabelled);
  // The opening bytes of a PNG: another format is refused as well.
  bad.push_back({0x89, 'P', 'N', 'G'});
  for (size_t i = 0; i < bad.size(); ++i) {
    std::string error;
    EXPECT_FALSE(Decode(bad[i], &error)) << "case " << i;
    EXPECT_FALSE(error.empty()) << "case " << i;
  }
  // Complete picture data without the end marker still make a picture.
  EXPECT_TRUE(Decode(std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2)));
}

TEST(JpegCodecTest, PicturesBeyondTheLimitsAreRefusedFromTheirHeader) {
  const std::vector<uint8_t> jpeg = EncodeWithLibjpeg(16, 16, false, false);
  // Returns "decoded" or the error text, so that one comparison covers both the outcome and its
  // reason.
  auto decode = [&](const std::vector<uint8_t>& bytes, int maxSide, int64_t maxPixels) {
    std::string error;
    return engine::JpegDecoder::Decode(bytes, maxSide, maxPixels, &error) ? std::string("decoded") : error;
  };
  // Both limits are inclusive: 16 x 16 is exactly 256 pixels. The next two lines lower one limit
  // by one each, to show that either of them alone is enough to refuse.
  EXPECT_EQ(decode(jpeg, 16, 256), "decoded");
  EXPECT_EQ(decode(jpeg, 15, 256), "the picture is too large");
  EXPECT_EQ(decode(jpeg, 16, 255), "the picture is too large");
  // Decoding these would need gigabytes: the header alone must stop them.
  const int64_t maxPixels = engine::Texture2D::kMaxPixels;
  const int maxSide = engine::Texture2D::kMaxSide;
  // Three ways to be too large: both sides far over, one side over by a single pixel, and two
  // sides that are each allowed but together exceed the pixel limit.
  EXPECT_EQ(decode(WithFrameSize(jpeg, 60000, 60000), maxSide, maxPixels), "the picture is too large");
  EXPECT_EQ(decode(WithFrameSize(jpeg, maxSide + 1, 8), maxSide, maxPixels), "the picture is too large");
  EXPECT_EQ(decode(WithFrameSize(jpeg, maxSide, maxSide), maxSide, maxPixels), "the picture is too large");
  // 65535 is above libjpeg's own maximum of 65500, so the library may refuse the header with its
  // own message. The test therefore asks only that it is not decoded.
  EXPECT_NE(decode(WithFrameSize(jpeg, 0xFFFF, 0xFFFF), maxSide, maxPixels), "decoded");
}

TEST(JpegCodecTest, AProgressiveFileWithTooManyScansIsRefused) {
  // One DC scan, then every AC coefficient on its own, sent bit by bit: 631 scans of an 8 x 8 grey square.
  std::vector<jpeg_scan_info> script;
  // The fields are component count, component list, first and last coefficient, then the previous
  // and the current bit position. This scan sends the DC value in full.
  script.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
  for (int k = 1; k < 64; ++k) {
    // The first scan of coefficient k leaves out the lowest nine bits. The inner loop then adds
    // them one per scan, from bit 8 down to 0. That is ten scans for each of 63 coefficients, plus
    // the DC scan: 631.
    script.push_back({1, {0, 0, 0, 0}, k, k, 0, 9});
    for (int al = 8; al >= 0; --al) script.push_back({1, {0, 0, 0, 0}, k, k, al + 1, al});
  }
  const std::vector<uint8_t> jpeg = EncodeWithLibjpeg(8, 8, true, true, script);
  // An empty vector would be refused too, so this makes sure that a real file is tested.
  ASSERT_FALSE(jpeg.empty());
  std::string error;
  EXPECT_FALSE(Decode(jpeg, &error));
  // The file is otherwise valid, so the text shows that the number of scans was the reason.
  EXPECT_EQ(error, "the picture has too many scans");
}

// The same kinds of damage seen from the loader's side: it gives a null texture and does not
// throw.
TEST_F(JpegPictureTest, DamagedAndOversizedFilesGiveNull) {
  std::vector<uint8_t> jpeg = engine::JpegEncoder::Encode(engine::Texture2D(16, 16), 75);
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(Write("t.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 200))),
            nullptr);
  // A frame header claiming a picture beyond the texture limits is refused before anything is allocated.
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(Write("h.jpg", WithFrameSize(jpeg, 0xFFFF, 0xFFFF))), nullptr);
  // Here the height stays at 16 and only the width is falsified.
  EXPECT_EQ(PlatformUtilies::LoadImageAsTexture(Write("w.jpg", WithFrameSize(jpeg, 20000, 16))), nullptr);
}

}  // namespace
