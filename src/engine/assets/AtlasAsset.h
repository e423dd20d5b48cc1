#pragma once
// A UI sprite atlas loaded from a bundle: the atlas data and its texture, found by name when loaded.
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UIAtlas.h"

namespace engine {

class AtlasAsset : public Asset {
 public:
  VANTOR_ASSET_CLASS(AtlasAsset, Asset)

  AtlasAsset(UIAtlas atlas, std::shared_ptr<Texture2D> texture)
      : atlas_(std::move(atlas)), texture_(std::move(texture)) {}

  const UIAtlas& atlas() const { return atlas_; }
  // Null when the texture named by the atlas could not be found.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }

 private:
  UIAtlas atlas_;
  std::shared_ptr<Texture2D> texture_;
};

}  // namespace engine
