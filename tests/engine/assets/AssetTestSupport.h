#pragma once
// Helpers for the asset and render tests: PNG bytes made with libpng, bundles built in memory, a temp folder.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/math/Color32.h"

namespace vtest {

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Encodes width x height RGBA pixels given top row first, as PNG files store them.
inline std::vector<uint8_t> MakePng(int width, int height, const std::vector<engine::Color32>& topRowFirst) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, topRowFirst.data(), 0, nullptr)) {
    ADD_FAILURE() << "png size: " << image.message;
    return {};
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, topRowFirst.data(), 0, nullptr)) {
    ADD_FAILURE() << "png write: " << image.message;
    return {};
  }
  out.resize(size);
  return out;
}

// A 2 x 2 image: top row red, green; bottom row blue, white.
inline std::vector<uint8_t> SmallPng() {
  return MakePng(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}});
}

struct Entry {
  std::string path;
  std::string type;
  std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> BuildBundle(const std::vector<Entry>& entries) {
  engine::BundleWriter writer;
  for (const Entry& e : entries) EXPECT_TRUE(writer.Add(e.path, e.type, e.bytes)) << e.path;
  auto bytes = writer.ToBytes();
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? bytes.value() : std::vector<uint8_t>{};
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "assets-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace vtest
