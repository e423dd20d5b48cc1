#pragma once
// Copies a rectangle of the finished screen into a script's texture and hands the texture back.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/render/Texture2D.h"
#include "foundation/Callback.h"

class ScreenShot : public engine::Behaviour {
 public:
  using Done = Vantor::Callback<std::shared_ptr<engine::Texture2D>>;

  // Returns at once; at the end of this frame, after every camera rendered, the screen's pixels of
  // (x, y, width, height) go to the texture's pixel (0, 0), the texture is applied and `callback` gets it.
  void ShotPicture(std::shared_ptr<engine::Texture2D> texture, int x, int y, int width, int height, Done callback);

 private:
  static engine::Routine ReadPixels(std::shared_ptr<engine::Texture2D> texture, int x, int y, int width, int height,
                                    Done callback);
};
