#pragma once
// A battlefield layout: map size, camera position, theme, decorations and monster paths. This nameless
// single-layout form is what the holder asset lists; the run-time loader reads the named form.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "tower_defence/TDDecorate.h"
#include "tower_defence/TDPath.h"

class TDDecorateMap {
 public:
  static constexpr int32_t ACCURACY = 1000;

  int32_t _mapSizeX = 0;
  int32_t _mapSizeZ = 0;
  float _cameraX = 0;
  float _cameraZ = 0;
  std::vector<TDDecorate> _data;
  int32_t _theme = 0;
  std::optional<std::vector<TDPath>> _paths;  // absent in older layouts

  static TDDecorateMap FromJson(const nlohmann::json& j);

 protected:
  // Reads every field above; missing or mistyped ones keep their values.
  void ReadFields(const nlohmann::json& j);
};
