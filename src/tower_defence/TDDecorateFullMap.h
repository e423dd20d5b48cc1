#pragma once
// The layout asset "td_map_data.asset": every battlefield layout, looked up by index or exact name. Loaded
// once through the bundle manager and loaded again only when the engine has let the asset go.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

#include "tower_defence/TDDecorateMapData.h"

namespace engine {
class DataAsset;
}

class TDDecorateFullMap {
 public:
  static constexpr std::string_view kAssetName = "td_map_data.asset";

  std::vector<TDDecorateMapData> _datas;

  // The layouts; none (logged by the loader) when the asset cannot be loaded.
  static std::shared_ptr<TDDecorateFullMap> Instance();
  // Forgets the loaded layouts (tests).
  static void ResetInstance();

  int Length() const { return static_cast<int>(_datas.size()); }
  // None outside the list.
  const TDDecorateMapData* GetData(int index) const;
  // The first layout whose name is exactly this one, or none.
  const TDDecorateMapData* GetData(std::string_view name) const;

  static std::shared_ptr<TDDecorateFullMap> FromJson(const nlohmann::json& j);

 private:
  static inline std::shared_ptr<TDDecorateFullMap> instance_;
  static inline std::weak_ptr<engine::DataAsset> source_;
};
