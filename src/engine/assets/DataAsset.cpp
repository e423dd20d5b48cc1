/*
 * Pairs a JSON document with a weak link to its bundle, through which saved fields resolve asset
 * references.
 */
#include "engine/assets/DataAsset.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"

namespace engine {

DataAsset::DataAsset(nlohmann::json data, std::weak_ptr<AssetBundle> origin)
    : data_(std::move(data)), context_(std::move(origin)) {}

SavedFields DataAsset::fields() const { return SavedFields(data_, &context_, "data asset '" + name() + "'"); }

AssetPtr DataAsset::Context::FindAsset(std::string_view name, const AssetClass& type) const {
  // Holds the bundle during the lookup; the pointer is null once the bundle is gone.
  std::shared_ptr<AssetBundle> origin = origin_.lock();
  return Resources::ResolveReference(origin.get(), name, type);
}

}  // namespace engine
