#pragma once
// A monster path of a layout: its points (world x and z in thousandths) and its display order.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <vector>

class TDPathPoint {
 public:
  static constexpr float ACC_FACTOR = 1.0f / 1000;
  int32_t _posX = 0, _posZ = 0;
  float PosX() const { return _posX * ACC_FACTOR; }
  float PosZ() const { return _posZ * ACC_FACTOR; }
};

class TDPath {
 public:
  std::vector<TDPathPoint> _points;
  int32_t _index = 0;

  static TDPath FromJson(const nlohmann::json& j);
};
