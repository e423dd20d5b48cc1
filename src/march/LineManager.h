#pragma once
// One batch (RectsGroup with UVs, colours and second UVs) per material name for every PathLine; a batch
// destroyed from outside is replaced by a new one on the next request. Main thread only.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "visuals/RectsGroup.h"

class LineManager {
 public:
  static LineManager& Instance();

  // The live batch for that name, made when there is none.
  RectsGroup* GetRectsGroup(std::string_view materialName);

 private:
  std::unordered_map<std::string, engine::Ref<RectsGroup>> groups_;
};
