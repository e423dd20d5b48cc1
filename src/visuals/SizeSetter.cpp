/*
 * Each setter records one rule, the last call winning, and ResolveSize derives the remaining
 * values from the image, so it has to run again when the rule or the image changes.
 */
#include "visuals/SizeSetter.h"

#include "resources/ImageRes.h"

void SizeSetter::SetPixelRateX(float rate) {
  type = 1;
  scale.x = rate;
}

void SizeSetter::SetPixelRateY(float rate) {
  type = 2;
  scale.y = rate;
}

void SizeSetter::SetWidthConstrain(float w) {
  type = 3;
  width = w;
}

void SizeSetter::SetHeightConstrain(float h) {
  type = 4;
  height = h;
}

void SizeSetter::SetSize(float w, float h) {
  type = 5;
  width = w;
  height = h;
}

bool SizeSetter::ResolveSize(const ImageRes& image) {
  const float ow = static_cast<float>(image.OriginWidth());
  const float oh = static_cast<float>(image.OriginHeight());
  switch (type) {
    // One pixel rate serves both axes, which keeps the image's proportions.
    case 1:
      width = scale.x * ow;
      height = scale.x * oh;
      scale.y = height / oh;
      return true;
    case 2:
      width = scale.y * ow;
      height = scale.y * oh;
      scale.x = width / ow;
      return true;
    // Width 4 on a 200 x 100 image gives height 4 * 100 / 200 = 2, and both rates come out as 0.02
    // below.
    case 3:
      height = width * oh / ow;
      break;
    case 4:
      width = height * ow / oh;
      break;
    case 5:
      break;
    default:
      return false;
  }
  scale.x = width / ow;
  scale.y = height / oh;
  return true;
}
