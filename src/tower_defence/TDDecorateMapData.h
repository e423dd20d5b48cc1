#pragma once
// One named battlefield layout: map size, camera position, theme, decorations and monster paths.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tower_defence/TDDecorate.h"
#include "tower_defence/TDPath.h"

class TDDecorateMapData {
 public:
  static constexpr int32_t ACCURACY = 1000;

  std::string _name;
  int32_t _mapSizeX = 0;
  int32_t _mapSizeZ = 0;
  float _cameraX = 0;
  float _cameraZ = 0;
  std::vector<TDDecorate> _data;
  int32_t _theme = 0;
  std::optional<std::vector<TDPath>> _paths;  // absent in older layouts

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
