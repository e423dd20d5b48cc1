#pragma once
// The size of the screen in pixels: a settable value here (tests and the player set it), 1280 x 720 at start.
namespace engine {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  // Sizes below 1 are refused with a log line.
  static void SetResolution(int width, int height);

 private:
  static inline int width_ = 1280;
  static inline int height_ = 720;
};

}  // namespace engine
