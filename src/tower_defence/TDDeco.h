#pragma once
// A placed decoration: carries its registry entry and an instance of its template as a child.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "tower_defence/TDDecoInfo.h"

class TDDecorate;
class TDTerrainManager;

class TDDeco : public engine::Behaviour {
 public:
  std::shared_ptr<TDDecoInfo> info;
  engine::Ref<TDTerrainManager> manager;  // for the decoration's own use; the loader leaves it unset

  // SetInfo, then the decoration's local position, scale and Euler angles.
  void SetData(std::shared_ptr<TDDecoInfo> entry, const TDDecorate& decoration);
  // Stores the entry, names the object after the template and places an active instance under it.
  void SetInfo(std::shared_ptr<TDDecoInfo> entry);
};
