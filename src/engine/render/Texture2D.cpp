/*
 * Keeps an image as a row-major array of pixels, filled by hand, from a decoded PNG or from the
 * active render target. Throughout, pixels_ holds exactly width_ x height_ entries, which the
 * index calculations depend on. Operations that change the size check the limits first and then
 * set size and pixels together. Reads outside the image go through Wrap, while writes outside it
 * are dropped.
 */
#include "engine/render/Texture2D.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

// The product is taken in 64 bits so it cannot overflow before the comparison. The pixel limit
// bites before the side limit does: 16384 x 4096 is exactly 2^26 and passes, 16384 x 16384 is
// refused. Zero sides pass.
bool SizeAllowed(int width, int height) {
  return width >= 0 && height >= 0 && width <= Texture2D::kMaxSide && height <= Texture2D::kMaxSide &&
         int64_t(width) * height <= Texture2D::kMaxPixels;
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format) : format_(format) {
  if (!SizeAllowed(width, height)) {
    Log::Error("Texture2D size refused: " + std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(size_t(width) * height, Color32(0, 0, 0, 0));
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
  // Compared with the current pixel count, so this call cannot change the size; use Resize first.
  if (pixels.size() != pixels_.size()) {
    Log::Error("SetPixels32: " + std::to_string(pixels.size()) + " colours for a texture of " +
               std::to_string(pixels_.size()) + " pixels");
    return false;
  }
  std::copy(pixels.begin(), pixels.end(), pixels_.begin());
  return true;
}

int Texture2D::Wrap(int v, int size) const {
  // Guards the modulo operations below against a zero size.
  if (size <= 0) return 0;
  switch (wrapMode()) {
    case TextureWrapMode::Clamp:
      return v < 0 ? 0 : (v >= size ? size - 1 : v);
    case TextureWrapMode::Mirror: {
      const int period = size * 2;
      int m = v % period;
      if (m < 0) m += period;
      // The second half of each period runs backwards. With size 4 the period is 8: v = 5 gives 8
      // - 1 - 5 = 2, and v = -1 becomes 7 and then 0.
      return m < size ? m : period - 1 - m;
    }
    case TextureWrapMode::MirrorOnce: {
      // One reflection about the left edge, then clamping: with size 4, -1 gives 0, -3 gives 2 and
      // -6 gives 5, clamped to 3.
      int m = v < 0 ? -v - 1 : v;
      return m >= size ? size - 1 : m;
    }
    case TextureWrapMode::Repeat:
    default: {
      int m = v % size;
      // The remainder of a negative number is not positive in C++, so size is added: with size 4,
      // v = -1 gives 3.
      return m < 0 ? m + size : m;
    }
  }
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  if (pixels_.empty()) return Color32(0, 0, 0, 0);
  return pixels_[size_t(Wrap(y, height_)) * width_ + Wrap(x, width_)];
}

Color Texture2D::GetPixel(int x, int y) const { return Color(GetPixel32(x, y)); }

void Texture2D::SetPixel(int x, int y, const Color& color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * width_ + x] = Color32(color);
}

bool Texture2D::Resize(int width, int height) {
  if (!SizeAllowed(width, height)) {
    Log::Error("Texture2D.Resize refused: " + std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  width_ = width;
  height_ = height;
  // assign overwrites old pixels too, so nothing of the previous image survives, even at an
  // unchanged size.
  pixels_.assign(size_t(width) * height, Color32(0, 0, 0, 0));
  return true;
}

void Texture2D::Apply(bool, bool) { ++uploadCount_; }

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
  const std::shared_ptr<RenderTexture>& active = RenderTexture::active();
  if (active != nullptr && !active->IsCreated()) {
    Log::Error("ReadPixels into '" + name() + "': the active render texture '" + active->name() + "' is not created");
    return;
  }
  const PixelBuffer& from = active != nullptr ? active->pixels() : Graphics::screenPixels();
  const auto round = [](float v) {
    // NaN and infinity become 0. Clamping to one billion keeps the cast defined and the 64-bit
    // sums below far from overflow.
    return std::isfinite(v) ? static_cast<int64_t>(std::clamp(std::round(v), -1e9f, 1e9f)) : int64_t(0);
  };
  const int64_t sx = round(source.x), sy = round(source.y);
  const int64_t w = std::max<int64_t>(round(source.width), 0), h = std::max<int64_t>(round(source.height), 0);
  // This check and the next only log; the copy goes on with the part that fits.
  if (sx < 0 || sy < 0 || sx + w > from.width() || sy + h > from.height()) {
    Log::Error("ReadPixels into '" + name() + "': the rectangle lies partly outside the " +
               std::to_string(from.width()) + " x " + std::to_string(from.height()) + " target");
  }
  if (destX < 0 || destY < 0 || destX + w > width_ || destY + h > height_) {
    Log::Error("ReadPixels into '" + name() + "': the rectangle does not fit into the " + std::to_string(width_) +
               " x " + std::to_string(height_) + " texture at (" + std::to_string(destX) + ", " +
               std::to_string(destY) + ")");
  }
  // The part inside both the target and this texture, as offsets into the rectangle.
  const int64_t i0 = std::max({int64_t(0), -sx, -int64_t(destX)});
  // Each start offset is the smallest that is inside both images, each end offset the first that
  // is outside one of them. A source y of -2 with destY 0 starts at j = 2, which reads target row
  // 0 and writes texture row 2. Without any overlap the end is not above the start and the loops
  // do nothing.
  const int64_t j0 = std::max({int64_t(0), -sy, -int64_t(destY)});
  const int64_t i1 = std::min({w, int64_t(from.width()) - sx, int64_t(width_) - destX});
  const int64_t j1 = std::min({h, int64_t(from.height()) - sy, int64_t(height_) - destY});
  for (int64_t j = j0; j < j1; ++j) {
    Color32* row = pixels_.data() + size_t(destY + j) * width_;
    for (int64_t i = i0; i < i1; ++i) row[destX + i] = from.Get(int(sx + i), int(sy + j));
  }
}

bool Texture2D::LoadImage(std::span<const uint8_t> png, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) {
      *error = why;
    } else {
      Log::Error("LoadImage failed for '" + name() + "': " + why);
    }
    return false;
  };
  // The length test comes first because the signature check reads eight bytes.
  if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) return fail("not a PNG image");

  // The simplified API reports errors through its return values, so no longjmp crosses C++ frames.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    std::string why = std::string("bad PNG: ") + image.message;
    png_image_free(&image);
    return fail(why);
  }
  // The unsigned sizes are capped before the cast to int so a huge one cannot turn negative. Zero
  // is tested separately because SizeAllowed accepts it.
  if (!SizeAllowed(int(std::min<png_uint_32>(image.width, INT32_MAX)),
                   int(std::min<png_uint_32>(image.height, INT32_MAX))) ||
      image.width == 0 || image.height == 0) {
    const std::string why =
        "image size " + std::to_string(image.width) + " x " + std::to_string(image.height) + " outside the limits";
    png_image_free(&image);
    return fail(why);
  }
  image.format = PNG_FORMAT_RGBA;
  const int w = int(image.width);
  const int h = int(image.height);
  // Decoding into a local vector leaves the current image untouched if the data turns out bad
  // halfway.
  std::vector<Color32> pixels(size_t(w) * h);
  // libpng writes four bytes per pixel straight into the Color32 array, so the struct must have no
  // padding.
  static_assert(sizeof(Color32) == 4);
  // A negative stride writes the top image row last, so row 0 is the bottom row.
  const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr)) {
    std::string why = std::string("bad PNG data: ") + image.message;
    png_image_free(&image);
    return fail(why);
  }
  png_image_free(&image);
  // Reached only after every failure exit, so size, format and pixels change together. The upload
  // count is left alone; Apply advances it.
  width_ = w;
  height_ = h;
  format_ = TextureFormat::RGBA32;
  pixels_ = std::move(pixels);
  return true;
}

}  // namespace engine
