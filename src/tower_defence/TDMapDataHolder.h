#pragma once
// A scene component holding single-layout forms (field "_datas"); nothing at run time reads it.
#include <vector>

#include "engine/core/Behaviour.h"
#include "tower_defence/TDDecorateMap.h"

class TDMapDataHolder : public engine::Behaviour {
 public:
  std::vector<TDDecorateMap> _datas;
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
