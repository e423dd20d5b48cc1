#pragma once
// Decoding of baseline JPEG files (Huffman-coded, 8-bit, one or three components, any sampling factors up to
// 4, restart intervals) to RGBA pixels. Progressive, arithmetic-coded, 12-bit and CMYK files are refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color32.h"

namespace engine {

class JpegDecoder {
 public:
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // top row first
  };

  // Starts with the JPEG start-of-image marker.
  static bool IsJpeg(std::span<const uint8_t> bytes);
  // None, with the reason in `error` when given, for a file this decoder cannot read. Images larger than
  // `maxPixels` or wider or higher than `maxSide` are refused before anything is allocated.
  static std::optional<Image> Decode(std::span<const uint8_t> bytes, int maxSide, int64_t maxPixels,
                                     std::string* error = nullptr);
};

}  // namespace engine
