/*
 * Keeps the parsed layouts beside a weak reference to their asset, so the asset's lifetime decides
 * when they are parsed again.
 */
#include "tower_defence/TDDecorateFullMap.h"

#include "engine/assets/DataAsset.h"
#include "resources/BundleManager.h"
#include "tower_defence/TDLayoutJson.h"

std::shared_ptr<TDDecorateFullMap> TDDecorateFullMap::Instance() {
  // A failed load leaves the weak reference empty, so the next call tries again.
  if (instance_ == nullptr || source_.expired()) {
    auto asset = BundleManager::Instance().GetAsset<engine::DataAsset>(kAssetName);
    source_ = asset;
    instance_ = asset != nullptr ? FromJson(asset->data()) : nullptr;
  }
  return instance_;
}

void TDDecorateFullMap::ResetInstance() {
  instance_.reset();
  source_.reset();
}

// The result points into this map's own list, so hold the shared pointer from Instance for as long
// as it is used.
const TDDecorateMapData* TDDecorateFullMap::GetData(int index) const {
  return index >= 0 && index < Length() ? &_datas[static_cast<size_t>(index)] : nullptr;
}

const TDDecorateMapData* TDDecorateFullMap::GetData(std::string_view name) const {
  for (const TDDecorateMapData& d : _datas)
    if (d._name == name) return &d;
  return nullptr;
}

std::shared_ptr<TDDecorateFullMap> TDDecorateFullMap::FromJson(const nlohmann::json& j) {
  auto map = std::make_shared<TDDecorateFullMap>();
  TDLayoutJson::ReadArray(j, "_datas",
                          [&](const nlohmann::json& e) { map->_datas.push_back(TDDecorateMapData::FromJson(e)); });
  return map;
}
