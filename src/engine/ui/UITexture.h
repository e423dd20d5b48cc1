#pragma once
// A widget that draws a whole texture (or the uvRect part of it).
#include <memory>

#include "engine/math/Rect.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class UITexture : public UIWidget {
 public:
  UITexture() = default;
  ~UITexture() override = default;

  const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
  void SetMainTexture(std::shared_ptr<Texture> texture) { mainTexture_ = std::move(texture); }
  // The part of the texture drawn, in texture coordinates.
  const Rect& uvRect() const { return uvRect_; }
  void SetUvRect(const Rect& rect) { uvRect_ = rect; }

  // Sizes the widget to the drawn part of the texture in pixels; nothing without a texture.
  void MakePixelPerfect();

  // Fields of UIWidget and "mainTexture" (texture reference), "uvRect".
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  std::shared_ptr<Texture> mainTexture_;
  Rect uvRect_ = Rect(0.0f, 0.0f, 1.0f, 1.0f);
};

}  // namespace engine
