/*
 * Keeps a pixel grid in one of two states: a single colour for everything, or a full array of
 * rows. Whole fills only record the colour; the first write that differs expands it through
 * Materialise. Code that reads pixels_ must test uniform_ first, since the array may be stale or
 * empty while it is true.
 */
#include "engine/render/PixelBuffer.h"

#include <algorithm>

namespace engine {

void PixelBuffer::Reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Fill(Color32(0, 0, 0, 0));
}

void PixelBuffer::Free() {
  width_ = height_ = 0;
  uniform_ = true;
  color_ = Color32(0, 0, 0, 0);
  // Swapping with a temporary releases the capacity, which clear() would keep.
  std::vector<Color32>().swap(pixels_);
}

void PixelBuffer::Fill(Color32 color) {
  uniform_ = true;
  color_ = color;
}

void PixelBuffer::Materialise() {
  if (!uniform_) return;
  pixels_.assign(size_t(width_) * height_, color_);
  uniform_ = false;
}

void PixelBuffer::FillRect(int x, int y, int width, int height, Color32 color) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // Summed in 64 bits so that x + width cannot overflow. With x = -2 and width = 5 on a 4-wide
  // buffer, columns 0 to 2 are filled; a negative width ends up empty and returns below.
  const int64_t x1 = std::min(int64_t(x) + width, int64_t(width_));
  const int64_t y1 = std::min(int64_t(y) + height, int64_t(height_));
  if (x0 >= x1 || y0 >= y1) return;
  if (x0 == 0 && y0 == 0 && x1 == width_ && y1 == height_) {
    Fill(color);
    return;
  }
  if (uniform_ && color_ == color) return;
  Materialise();
  for (int row = y0; row < y1; ++row) {
    Color32* line = pixels_.data() + size_t(row) * width_;
    std::fill(line + x0, line + int(x1), color);
  }
}

void PixelBuffer::Set(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (uniform_ && color_ == color) return;
  Materialise();
  pixels_[size_t(y) * width_ + x] = color;
}

void PixelBuffer::CopyFrom(const PixelBuffer& source) {
  // CopyScaled would otherwise assign the vector from its own elements, which is undefined.
  if (&source == this) return;
  if (source.uniform_ || source.width_ == 0 || source.height_ == 0) {
    Fill(source.width_ == 0 || source.height_ == 0 ? Color32(0, 0, 0, 0) : source.color_);
    return;
  }
  CopyScaled(source.pixels_.data(), source.width_, source.height_);
}

void PixelBuffer::CopyFrom(std::span<const Color32> pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * height) {
    Fill(Color32(0, 0, 0, 0));
    return;
  }
  CopyScaled(pixels.data(), width, height);
}

void PixelBuffer::CopyScaled(const Color32* source, int width, int height) {
  if (width_ == 0 || height_ == 0) return;
  uniform_ = false;
  if (width == width_ && height == height_) {
    pixels_.assign(source, source + size_t(width) * height);
    return;
  }
  pixels_.resize(size_t(width_) * height_);
  // The source pixel under the centre of each destination pixel.
  for (int y = 0; y < height_; ++y) {
    // Stays below height because 2y + 1 is less than 2 * height_. Scaling 4 rows to 2 picks rows 1
    // and 3.
    const int sy = int((int64_t(2) * y + 1) * height / (int64_t(2) * height_));
    const Color32* line = source + size_t(sy) * width;
    Color32* out = pixels_.data() + size_t(y) * width_;
    for (int x = 0; x < width_; ++x) out[x] = line[(int64_t(2) * x + 1) * width / (int64_t(2) * width_)];
  }
}

}  // namespace engine
