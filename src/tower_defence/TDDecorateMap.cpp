/*
 * Parses a layout through ReadFields, which the named form calls as well, so both accept the same
 * fields.
 */
#include "tower_defence/TDDecorateMap.h"

#include "tower_defence/TDLayoutJson.h"

TDDecorateMap TDDecorateMap::FromJson(const nlohmann::json& j) {
  TDDecorateMap m;
  m.ReadFields(j);
  return m;
}

void TDDecorateMap::ReadFields(const nlohmann::json& j) {
  using TDLayoutJson::Read;
  Read(j, "_mapSizeX", _mapSizeX);
  Read(j, "_mapSizeZ", _mapSizeZ);
  Read(j, "_cameraX", _cameraX);
  Read(j, "_cameraZ", _cameraZ);
  TDLayoutJson::ReadArray(j, "_data", [&](const nlohmann::json& e) { _data.push_back(TDDecorate::FromJson(e)); });
  Read(j, "_theme", _theme);
  // Gathered aside so that _paths stays absent unless the field is an array; an empty array gives
  // a present, empty list.
  std::vector<TDPath> paths;
  if (TDLayoutJson::ReadArray(j, "_paths", [&](const nlohmann::json& e) { paths.push_back(TDPath::FromJson(e)); }))
    _paths = std::move(paths);
}
