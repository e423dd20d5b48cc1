#include "engine/render/JpegEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "engine/render/JpegErrorHandler.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

static_assert(sizeof(Color32) == 4 && std::is_standard_layout_v<Color32>, "pixels are read as RGBA bytes");

struct Compression {
  jpeg_compress_struct info{};
  JpegErrorHandler errors;
  unsigned char* buffer = nullptr;  // grown by libjpeg with malloc, ours to free
  unsigned long size = 0;
  ~Compression() {
    jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

// Every libjpeg call of one encoding, after one setjmp; nothing here needs to survive a jump.
bool Run(Compression& c, const std::vector<Color32>& pixels, int width, int height, int quality) {
  if (setjmp(c.errors.jump) != 0) return false;
  jpeg_create_compress(&c.info);
  jpeg_mem_dest(&c.info, &c.buffer, &c.size);
  c.info.image_width = static_cast<JDIMENSION>(width);
  c.info.image_height = static_cast<JDIMENSION>(height);
  c.info.input_components = 4;
  c.info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&c.info);
  jpeg_set_quality(&c.info, quality, TRUE);
  for (int i = 0; i < c.info.num_components; ++i) {
    c.info.comp_info[i].h_samp_factor = 1;
    c.info.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&c.info, TRUE);
  while (c.info.next_scanline < c.info.image_height) {
    // The file stores the top row first, the texture its bottom row. libjpeg only reads the row.
    const size_t row = static_cast<size_t>(height - 1) - c.info.next_scanline;
    JSAMPROW samples = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(pixels.data() + row * width));
    if (jpeg_write_scanlines(&c.info, &samples, 1) != 1) c.errors.Fail("a row was not taken");
  }
  jpeg_finish_compress(&c.info);
  return true;
}

}  // namespace

std::vector<uint8_t> JpegEncoder::Encode(const Texture2D& texture, int quality) {
  const int width = texture.width();
  const int height = texture.height();
  const std::vector<Color32>& pixels = texture.GetPixels32();
  if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return {};
  Compression c;
  c.errors.Attach(c.info);
  if (!Run(c, pixels, width, height, std::clamp(quality, 1, 100))) return {};
  return std::vector<uint8_t>(c.buffer, c.buffer + c.size);
}

}  // namespace engine
