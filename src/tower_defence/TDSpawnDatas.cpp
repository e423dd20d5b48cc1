/*
 * Reads the nested spawn table of levels, waves and integers from JSON, keeping the file's order
 * at each depth.
 */
#include "tower_defence/TDSpawnDatas.h"

#include "engine/assets/DataAsset.h"
#include "tower_defence/TDLayoutJson.h"

std::shared_ptr<TDSpawnDatas> TDSpawnDatas::FromJson(const nlohmann::json& j) {
  using TDLayoutJson::Read;
  auto table = std::make_shared<TDSpawnDatas>();
  TDLayoutJson::ReadArray(j, "_levelDatas", [&](const nlohmann::json& l) {
    TDLevelSpawnData level;
    Read(l, "_level", level._level);
    TDLayoutJson::ReadArray(l, "_datas", [&](const nlohmann::json& s) {
      TDSpawnData spawn;
      Read(s, "_wave", spawn._wave);
      Read(s, "_time", spawn._time);
      TDLayoutJson::ReadArray(s, "_data", [&](const nlohmann::json& v) {
        int32_t value = 0;
        // A value that does not convert is left out, not stored as 0, so the ones after it move up
        // one place.
        if (TDLayoutJson::ToInt32(v, value)) spawn._data.push_back(value);
      });
      level._datas.push_back(std::move(spawn));
    });
    table->_levelDatas.push_back(std::move(level));
  });
  return table;
}

std::shared_ptr<TDSpawnDatas> TDSpawnDatas::FromAsset(const engine::DataAsset* asset) {
  // A null asset gives a null table, which callers must tell apart from an empty one.
  return asset != nullptr ? FromJson(asset->data()) : nullptr;
}
