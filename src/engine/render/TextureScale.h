#pragma once
// Resamples a texture in place to a new size, nearest-neighbour or bilinear. The rows are shared out to
// the thread pool's workers inside the call (the calling thread takes rows too); the call returns once the
// texture holds the new size and pixels. Any thread, but not on one texture from two threads at once.
#include "engine/render/Texture2D.h"

namespace engine {

class TextureScale {
 public:
  // False, texture unchanged, for a size outside the texture limits (see Texture2D::Resize).
  static bool Point(Texture2D& texture, int width, int height);
  static bool Bilinear(Texture2D& texture, int width, int height);

 private:
  static bool Scale(Texture2D& texture, int width, int height, bool bilinear);
};

}  // namespace engine
