#include "tower_defence/TDDecorateMapData.h"

#include "tower_defence/TDLayoutJson.h"

TDDecorateMapData TDDecorateMapData::FromJson(const nlohmann::json& j) {
  using TDLayoutJson::Read;
  TDDecorateMapData m;
  Read(j, "_name", m._name);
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
