#pragma once
// The colour pixels of a render target (RGBA32, row 0 at the bottom). A clear of the whole target is
// kept as one colour until a single pixel has to differ, so cameras that clear every frame touch no memory.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Color32.h"

namespace engine {

class PixelBuffer {
 public:
  int width() const { return width_; }
  int height() const { return height_; }

  // A new size, all transparent black; allocates nothing.
  void Reset(int width, int height);
  // Gives the memory back; the size becomes 0 x 0.
  void Free();

  // The whole buffer in one colour.
  void Fill(Color32 color);
  // The part of the rectangle inside the buffer in one colour.
  void FillRect(int x, int y, int width, int height, Color32 color);

  // Transparent black outside the buffer.
  Color32 Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color32(0, 0, 0, 0);
    return uniform_ ? color_ : pixels_[size_t(y) * width_ + x];
  }
  // Ignored outside the buffer.
  void Set(int x, int y, Color32 color);

  // The source scaled to this buffer's size, each pixel taken from the nearest source pixel.
  void CopyFrom(const PixelBuffer& source);
  // The same from plain pixels (a Texture2D's), width x height of them.
  void CopyFrom(std::span<const Color32> pixels, int width, int height);

  // True while every pixel has the same colour without memory behind it.
  bool uniform() const { return uniform_; }

 private:
  void Materialise();
  void CopyScaled(const Color32* source, int width, int height);

  int width_ = 0;
  int height_ = 0;
  bool uniform_ = true;
  Color32 color_ = Color32(0, 0, 0, 0);
  std::vector<Color32> pixels_;  // width x height while not uniform
};

}  // namespace engine
