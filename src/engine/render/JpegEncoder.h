#pragma once
// Baseline JPEG encoding of a texture's pixels through libjpeg (8-bit YCbCr without subsampling, alpha
// dropped), as the engine's picture export offers it.
#include <cstdint>
#include <vector>

namespace engine {

class Texture2D;

class JpegEncoder {
 public:
  // The JPEG file's bytes; quality 1 (smallest) to 100 (best), clamped. Empty for a texture without pixels.
  static std::vector<uint8_t> Encode(const Texture2D& texture, int quality = 75);
};

}  // namespace engine
