#pragma once
// One placed decoration of a layout: local position, Euler angles and scale in thousandths, and the name
// of its template.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

class TDDecorate {
 public:
  static constexpr int32_t ACCURACY = 1000;
  static constexpr float ACC_FACTOR = 1.0f / ACCURACY;

  int32_t _posX = 0, _posZ = 0, _posY = 0;
  int32_t _angleX = 0, _angleY = 0, _angleZ = 0;
  int32_t _scaleX = ACCURACY, _scaleY = ACCURACY, _scaleZ = ACCURACY;
  std::string _decoName;

  float PosX() const { return _posX * ACC_FACTOR; }
  float PosY() const { return _posY * ACC_FACTOR; }
  float PosZ() const { return _posZ * ACC_FACTOR; }
  float AngleX() const { return _angleX * ACC_FACTOR; }
  float AngleY() const { return _angleY * ACC_FACTOR; }
  float AngleZ() const { return _angleZ * ACC_FACTOR; }
  float ScaleX() const { return _scaleX * ACC_FACTOR; }
  float ScaleY() const { return _scaleY * ACC_FACTOR; }
  float ScaleZ() const { return _scaleZ * ACC_FACTOR; }
  const std::string& Name() const { return _decoName; }

  // Missing fields keep the values of a new record.
  static TDDecorate FromJson(const nlohmann::json& j);
};
