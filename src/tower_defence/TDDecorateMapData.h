#pragma once
// One named battlefield layout: the layout fields with a name, and read-only access to them.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "tower_defence/TDDecorate.h"
#include "tower_defence/TDDecorateMap.h"

class TDDecorateMapData : public TDDecorateMap {
 public:
  std::string _name;

  const std::string& Name() const { return _name; }
  int32_t MapSizeX() const { return _mapSizeX; }
  int32_t MapSizeZ() const { return _mapSizeZ; }
  float CameraX() const { return _cameraX; }
  float CameraZ() const { return _cameraZ; }
  int32_t Theme() const { return _theme; }
  int Count() const { return static_cast<int>(_data.size()); }
  // None outside 0 .. Count - 1.
  const TDDecorate* operator[](int index) const {
    return index >= 0 && index < Count() ? &_data[static_cast<size_t>(index)] : nullptr;
  }

  static TDDecorateMapData FromJson(const nlohmann::json& j);
};
