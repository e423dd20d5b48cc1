#include "tower_defence/TDDecorateMap.h"

#include "tower_defence/TDLayoutJson.h"

TDDecorateMap TDDecorateMap::FromJson(const nlohmann::json& j) {
  using TDLayoutJson::Read;
  TDDecorateMap m;
  Read(j, "_mapSizeX", m._mapSizeX);
  Read(j, "_mapSizeZ", m._mapSizeZ);
  Read(j, "_cameraX", m._cameraX);
  Read(j, "_cameraZ", m._cameraZ);
  TDLayoutJson::ReadArray(j, "_data", [&](const nlohmann::json& e) { m._data.push_back(TDDecorate::FromJson(e)); });
  Read(j, "_theme", m._theme);
  std::vector<TDPath> paths;
  if (TDLayoutJson::ReadArray(j, "_paths", [&](const nlohmann::json& e) { paths.push_back(TDPath::FromJson(e)); }))
    m._paths = std::move(paths);
  return m;
}
