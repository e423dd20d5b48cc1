/*
 * Checks the file helpers in IOUtils against a real scratch folder: creating nested folders,
 * writing a texture as a JPEG, and the two ways a write can fail. The written file is read back as
 * raw bytes, and its markers and frame header are examined directly rather than through the
 * engine's decoder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/LogCapture.h"
#include "engine/render/Texture2D.h"
#include "platform_bridges/IOUtils.h"
#include "support/ClientLog.h"
#include "support/LoopbackHttpServer.h"

namespace {

// A file that cannot be opened gives an empty vector, so callers check the size before indexing.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame header's height and width (big-endian words after the marker, length and precision).
std::pair<int, int> FrameSize(const std::vector<uint8_t>& jpeg) {
  // The bound i + 8 keeps the last width byte in range. For a picture 20 wide and 13 high the four
  // bytes are 00 0D 00 14, giving {13, 20}: height comes first.
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return {jpeg[i + 5] << 8 | jpeg[i + 6], jpeg[i + 7] << 8 | jpeg[i + 8]};
  }
  // No baseline frame marker was found; a real size cannot be negative.
  return {-1, -1};
}

// The returned path is the normalised form of the request, and creating a folder that already
// exists is not an error.
TEST(IOUtilsTest, FoldersAreCreatedWithTheirParents) {
  vtest::ScratchDir dir;
  const std::string nested = dir.File("a/b/c");
  EXPECT_FALSE(IOUtils::DirectoryExists(nested));
  EXPECT_EQ(IOUtils::DirectoryCreate(nested), std::filesystem::path(nested).lexically_normal().string());
  EXPECT_TRUE(IOUtils::DirectoryExists(nested));
  EXPECT_NO_THROW(IOUtils::DirectoryCreate(nested));
}

TEST(IOUtilsTest, WriteBytesToFileWritesAJpegReplacingTheOldFile) {
  vtest::ScratchDir dir;
  // Unequal sides make a swap of width and height visible in the frame header.
  engine::Texture2D texture(20, 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 20; ++x) texture.SetPixel(x, y, engine::Color(x / 20.0f, y / 13.0f, 0.5f, 1.0f));
  const std::string path = dir.File("head.jpg");
  std::ofstream(path) << "old";
  ASSERT_TRUE(IOUtils::WriteBytesToFile(path, texture));
  const std::vector<uint8_t> jpeg = ReadFile(path);
  ASSERT_GT(jpeg.size(), 4u);
  // A JPEG starts with FF D8 and ends with FF D9. Finding the end marker as the last bytes also
  // shows that the file was written out completely.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg.back(), 0xD9);
  EXPECT_EQ(FrameSize(jpeg), std::make_pair(13, 20));
}

// The two failures differ: an empty texture throws, while a path in a folder that does not exist
// returns false and logs the path.
TEST(IOUtilsTest, AnEmptyTextureThrowsAndAWriteFailureIsLoggedAsFalse) {
  vtest::ScratchDir dir;
  EXPECT_THROW(IOUtils::WriteBytesToFile(dir.File("x.jpg"), engine::Texture2D(0, 0)), std::invalid_argument);
  engine::LogCapture log;
  const std::string path = dir.File("missing/x.jpg");
  EXPECT_FALSE(IOUtils::WriteBytesToFile(path, engine::Texture2D(4, 4)));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to write bytes to file: " + path + ", "));
}

}  // namespace
