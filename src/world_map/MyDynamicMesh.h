#pragma once
// Base of the zoned map's run-time meshes (ground and grid overlay) over the zoned terrain root.
#include <cstdint>

#include "world_map/TerrainMeshBase.h"

class MyTerrian;

extern template class TerrainMeshBase<MyTerrian>;

class MyDynamicMesh : public TerrainMeshBase<MyTerrian> {
 public:
  static constexpr int32_t ControlScale = 5;  // the UV offset step
};
