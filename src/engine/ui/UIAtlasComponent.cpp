/*
 * Turns a saved atlas reference into a held asset and exposes its data. ReadSavedFields resolves
 * the name or reference and hands the result to SetAtlas, which keeps the asset and the view of
 * its data in step.
 */
#include "engine/ui/UIAtlasComponent.h"

#include <nlohmann/json.hpp>

#include "engine/assets/SavedFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/log/Log.h"

namespace engine {

void UIAtlasComponent::Register() {
  if (!ComponentRegistry::Has("UIAtlasComponent")) ComponentRegistry::Register<UIAtlasComponent>("UIAtlasComponent");
}

int UIAtlasComponent::textureWidth() const {
  const std::shared_ptr<Texture2D> t = texture();
  return t != nullptr ? t->width() : 0;
}

int UIAtlasComponent::textureHeight() const {
  const std::shared_ptr<Texture2D> t = texture();
  return t != nullptr ? t->height() : 0;
}

void UIAtlasComponent::SetAtlas(std::shared_ptr<AtlasAsset> asset) {
  asset_ = std::move(asset);
  // The aliasing constructor points at the atlas inside the asset while sharing ownership of the
  // asset, so a holder of atlas() keeps the whole asset alive.
  atlas_ = asset_ != nullptr ? std::shared_ptr<const UIAtlas>(asset_, &asset_->atlas()) : nullptr;
  // A name already read from saved data is kept.
  if (asset_ != nullptr && atlasName_.empty()) atlasName_ = asset_->name();
}

void UIAtlasComponent::ReadSavedFields(const SavedFields& fields) {
  const nlohmann::json* value = fields.Find("atlas");
  // A missing or null field leaves the current atlas alone.
  if (value == nullptr || value->is_null()) return;
  SavedReference ref;
  if (value->is_string()) {
    atlasName_ = value->get<std::string>();
    ref = fields.Resolve(nlohmann::json{{"asset", atlasName_}}, AtlasAsset::StaticClass());
  } else {
    ref = fields.Resolve(*value, AtlasAsset::StaticClass());
    if (const auto it = value->find("asset"); it != value->end() && it->is_string()) atlasName_ = it->get<std::string>();
  }
  auto asset = AssetCast<AtlasAsset>(ref.asset);
  // Warns only when something was found but has another type.
  if (asset == nullptr && ref.asset != nullptr)
    Log::Warning("UIAtlasComponent in " + fields.where() + ": '" + atlasName_ + "' is not an atlas");
  // Also runs with null, which drops any atlas held before.
  SetAtlas(std::move(asset));
}

}  // namespace engine
