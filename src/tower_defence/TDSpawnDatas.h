#pragma once
// The spawn table the scripts read: per level, its waves with their times (hundredths of a second) and the
// scripts' own integers.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace engine {
class DataAsset;
}

class TDSpawnData {
 public:
  static constexpr int32_t ACCURACY = 100;
  static constexpr float FACTOR = 0.01f;
  int32_t _wave = 0;
  int32_t _time = 0;
  std::vector<int32_t> _data;
  int32_t Wave() const { return _wave; }
  float Time() const { return _time * FACTOR; }
  const std::vector<int32_t>& Data() const { return _data; }
};

class TDLevelSpawnData {
 public:
  int32_t _level = 0;
  std::vector<TDSpawnData> _datas;
  int32_t Level() const { return _level; }
  int Count() const { return static_cast<int>(_datas.size()); }
  // None outside the list.
  const TDSpawnData* GetData(int i) const { return i >= 0 && i < Count() ? &_datas[static_cast<size_t>(i)] : nullptr; }
};

class TDSpawnDatas {
 public:
  std::vector<TDLevelSpawnData> _levelDatas;
  int Count() const { return static_cast<int>(_levelDatas.size()); }
  const TDLevelSpawnData* GetData(int i) const {
    return i >= 0 && i < Count() ? &_levelDatas[static_cast<size_t>(i)] : nullptr;
  }

  static std::shared_ptr<TDSpawnDatas> FromJson(const nlohmann::json& j);
  // The table a loaded data asset holds; none for a missing asset.
  static std::shared_ptr<TDSpawnDatas> FromAsset(const engine::DataAsset* asset);
};
