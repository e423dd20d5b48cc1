#pragma once
// The size rule of a world sprite: which of width, height and pixel rates was set, resolved against the
// untrimmed pixel size of the image shown.
#include <cstdint>

#include "engine/math/Vector3.h"

class ImageRes;

class SizeSetter {
 public:
  // 0 = no rule yet; 1 pixel rate x, 2 pixel rate y, 3 width, 4 height, 5 width and height.
  int32_t type = 0;
  // World units of the untrimmed image.
  float width = 1.0f;
  float height = 1.0f;
  // x and y: world units per image pixel; z only completes the scale.
  engine::Vector3 scale{1.0f, 1.0f, 1e-7f};

  bool IsReady() const { return type != 0; }

  void SetPixelRateX(float rate);
  void SetPixelRateY(float rate);
  void SetWidthConstrain(float width);
  void SetHeightConstrain(float height);
  void SetSize(float width, float height);

  // Derives the missing values from the image; false without a rule.
  bool ResolveSize(const ImageRes& image);
};
