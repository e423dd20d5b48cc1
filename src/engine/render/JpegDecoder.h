#pragma once
// Decoding of JPEG files (baseline, extended, progressive or arithmetic-coded; 8-bit grey or colour) to RGBA
// pixels through libjpeg. 12-bit and CMYK files are refused, and so are progressive files of more than 500
// scans, which could otherwise keep the decoder busy for minutes.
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
  // None, with the reason in `error` when given, for a file this decoder cannot read, a damaged or truncated
  // one among them. Images larger than `maxPixels` or wider or higher than `maxSide` are refused before
  // anything is allocated.
  static std::optional<Image> Decode(std::span<const uint8_t> bytes, int maxSide, int64_t maxPixels,
                                     std::string* error = nullptr);
};

}  // namespace engine
