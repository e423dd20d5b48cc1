#include "march/SoldierGrid.h"

#include "engine/pathfinding/Seeker.h"
#include "world_map/TerrainMapData.h"
#include "world_map/TerrainUtils.h"

std::shared_ptr<const engine::GridGraph> MakeTileGridGraph() {
  // Read at every step: the scripts may make or replace the tile grid at any time.
  auto walkable = [](int x, int z) {
    if (const TerrainMapData* data = TerrainMapData::Data()) {
      if (x < 0 || z < 0 || x >= data->cols() || z >= data->rows()) return false;
      return TerrainMapData::GetBlockType(x, z) == 0;
    }
    return x >= 0 && z >= 0 && x < TerrainUtils::MapColSize && z < TerrainUtils::MapRowSize;
  };
  return std::make_shared<const engine::GridGraph>(walkable,
                                                   [](float x, float z) { return TerrainUtils::CalY(x, z); });
}

void InstallTileGridSearch() { engine::Seeker::SetGraph(MakeTileGridGraph()); }
