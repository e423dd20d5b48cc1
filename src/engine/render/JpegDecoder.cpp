#include "engine/render/JpegDecoder.h"

#include <type_traits>

#include "engine/render/JpegErrorHandler.h"

namespace engine {
namespace {

static_assert(sizeof(Color32) == 4 && std::is_standard_layout_v<Color32>, "pixels are written as RGBA bytes");

// Far above the ten or so scans of a usual progressive file.
constexpr int kMaxScans = 500;

struct Decompression {
  jpeg_decompress_struct info{};
  JpegErrorHandler errors;
  jpeg_progress_mgr progress{};
  // A no-op when creating the struct failed.
  ~Decompression() { jpeg_destroy_decompress(&info); }
};

void LimitScans(j_common_ptr info) {
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
    JpegErrorHandler::Of(info).Fail("the picture has too many scans");
}

// Every libjpeg call of one decoding, after one setjmp; `image` is the caller's, so nothing here needs to
// survive a jump.
bool Run(Decompression& d, std::span<const uint8_t> bytes, int maxSide, int64_t maxPixels, JpegDecoder::Image& image) {
  if (setjmp(d.errors.jump) != 0) return false;
  jpeg_create_decompress(&d.info);
  d.progress.progress_monitor = &LimitScans;
  d.info.progress = &d.progress;
  jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d.info, TRUE);
  const int64_t width = d.info.image_width, height = d.info.image_height;
  if (width <= 0 || height <= 0) d.errors.Fail("the picture has no size");
  if (width > maxSide || height > maxSide || width * height > maxPixels) d.errors.Fail("the picture is too large");
  if (d.info.jpeg_color_space != JCS_GRAYSCALE && d.info.jpeg_color_space != JCS_YCbCr &&
      d.info.jpeg_color_space != JCS_RGB)
    d.errors.Fail("only grey and colour pictures are read");
  d.info.out_color_space = JCS_EXT_RGBA;  // grey is spread to the three channels, alpha is opaque
  // Subsampled colour is repeated, not interpolated: the look pictures here are expected to have.
  d.info.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&d.info);
  if (d.info.output_width != width || d.info.output_height != height || d.info.output_components != 4)
    d.errors.Fail("the picture's output does not match its header");
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<size_t>(width * height));
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row =
        reinterpret_cast<JSAMPROW>(image.pixels.data() + static_cast<size_t>(d.info.output_scanline) * image.width);
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) d.errors.Fail("the file ends early");
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

}  // namespace

bool JpegDecoder::IsJpeg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<JpegDecoder::Image> JpegDecoder::Decode(std::span<const uint8_t> bytes, int maxSide, int64_t maxPixels,
                                                      std::string* error) {
  auto fail = [error](const char* reason) -> std::optional<Image> {
    if (error != nullptr) *error = reason;
    return std::nullopt;
  };
  if (!IsJpeg(bytes)) return fail("not a JPEG file");
  Decompression d;
  d.errors.Attach(d.info);
  Image image;
  if (!Run(d, bytes, maxSide, maxPixels, image)) return fail(d.errors.message());
  return image;
}

}  // namespace engine
