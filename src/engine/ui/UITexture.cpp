/*
 * Sizes the widget from its texture and loads its saved fields on top of those of UIWidget.
 */
#include "engine/ui/UITexture.h"

#include <cmath>

#include "engine/assets/SavedFields.h"

namespace engine {

void UITexture::MakePixelPerfect() {
  if (mainTexture_ == nullptr) return;
  // The absolute value allows a mirrored rectangle: a uvRect width of -0.5 on a texture 256 wide
  // gives 128.
  SetDimensions(static_cast<int>(std::lround(mainTexture_->width() * std::fabs(uvRect_.width))),
                static_cast<int>(std::lround(mainTexture_->height() * std::fabs(uvRect_.height))));
}

void UITexture::ReadSavedFields(const SavedFields& fields) {
  UIWidget::ReadSavedFields(fields);
  if (fields.Has("mainTexture")) mainTexture_ = fields.GetAsset<Texture>("mainTexture");
  uvRect_ = fields.GetRect("uvRect", uvRect_);
}

}  // namespace engine
