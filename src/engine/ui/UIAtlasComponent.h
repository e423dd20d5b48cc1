#pragma once
// The sprite-atlas component of an atlas object template: names an atlas asset and holds it once loaded,
// so the image registry and sprites can take the atlas from the template that carries it.
#include <memory>
#include <string>

#include "engine/assets/AtlasAsset.h"
#include "engine/core/Component.h"
#include "engine/ui/UIAtlas.h"

namespace engine {

class UIAtlasComponent : public Component {
 public:
  // Registers the type as "UIAtlasComponent" with the component type registry; safe to call repeatedly.
  static void Register();

  // The atlas asset's name as saved ("ui_common.atlas").
  const std::string& atlasName() const { return atlasName_; }
  // Shares the loaded asset's data; null while no atlas is loaded.
  const std::shared_ptr<const UIAtlas>& atlas() const { return atlas_; }
  // The atlas's texture, or null when the atlas or its texture is missing.
  std::shared_ptr<Texture2D> texture() const { return asset_ != nullptr ? asset_->texture() : nullptr; }
  // Pixel size of the atlas's texture (0 without one).
  int textureWidth() const;
  int textureHeight() const;

  void SetAtlas(std::shared_ptr<AtlasAsset> asset);

  // Field "atlas": the atlas asset's name, or an asset reference ({"asset": name}); found through the
  // template's bundle, then the global resolver. A name that cannot be found is logged and leaves no atlas.
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  std::string atlasName_;
  std::shared_ptr<AtlasAsset> asset_;
  std::shared_ptr<const UIAtlas> atlas_;
};

}  // namespace engine
