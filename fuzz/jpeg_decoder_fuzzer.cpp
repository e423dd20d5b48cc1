// Feeds the JPEG decoder arbitrary files, and files libjpeg made from fuzzed pixels (baseline or
// progressive, colour or grey) and then damaged. A decode may fail, but never crash, hang or hand back an
// image outside the limits or with a pixel count other than width x height.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/JpegDecoder.h"

namespace {

constexpr int kMaxSide = 2048;
constexpr int64_t kMaxPixels = 1 << 20;

// A well-formed file for the decoder to start from; empty when libjpeg refuses the settings.
std::vector<uint8_t> Encode(FuzzedDataProvider& in) {
  const int width = in.ConsumeIntegralInRange(1, 64);
  const int height = in.ConsumeIntegralInRange(1, 64);
  const bool grey = in.ConsumeBool();
  const bool progressive = in.ConsumeBool();
  const int quality = in.ConsumeIntegralInRange(1, 100);
  const int channels = grey ? 1 : 3;
  std::vector<uint8_t> pixels = in.ConsumeBytes<uint8_t>(static_cast<size_t>(width * height * channels));
  pixels.resize(static_cast<size_t>(width * height * channels), 0x80);

  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = channels;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = pixels.data() + static_cast<size_t>(c.next_scanline) * static_cast<size_t>(width * channels);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<uint8_t> file;
  if (in.ConsumeBool()) {
    file = in.ConsumeRemainingBytes<uint8_t>();
  } else {
    file = Encode(in);
    // Damage: flipped bytes, then a cut.
    const int flips = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < flips && !file.empty(); ++i) {
      file[in.ConsumeIntegralInRange<size_t>(0, file.size() - 1)] ^= in.ConsumeIntegral<uint8_t>();
    }
    if (in.ConsumeBool() && !file.empty()) file.resize(in.ConsumeIntegralInRange<size_t>(0, file.size()));
  }

  std::string error;
  const auto image = engine::JpegDecoder::Decode(file, kMaxSide, kMaxPixels, &error);
  if (image) {
    if (image->width < 1 || image->height < 1 || image->width > kMaxSide || image->height > kMaxSide ||
        static_cast<int64_t>(image->width) * image->height > kMaxPixels ||
        image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height)) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}
