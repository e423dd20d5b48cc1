/*
 * Accepts a new screen size only when both sides are at least 1; a refused call changes neither.
 */
#include "engine/render/Screen.h"

#include <string>

#include "engine/log/Log.h"

namespace engine {

void Screen::SetResolution(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("Screen resolution refused: " + std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  width_ = width;
  height_ = height;
}

}  // namespace engine
