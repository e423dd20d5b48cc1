/*
 * Enters six terrain component types into the engine's component registry, each under the same
 * name as its class.
 */
#include "world_map/IslandComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "world_map/DynamicMesh.h"
#include "world_map/GridMesh.h"
#include "world_map/TerrainBoundary.h"
#include "world_map/TerrainWater.h"
#include "world_map/Terrian.h"
#include "world_map/TerrianMesh.h"

void RegisterIslandComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<Terrian>("Terrian");
  // DynamicMesh goes in through RegisterAbstract, while the five others use Register.
  ComponentRegistry::RegisterAbstract<DynamicMesh>("DynamicMesh");
  ComponentRegistry::Register<TerrianMesh>("TerrianMesh");
  ComponentRegistry::Register<GridMesh>("GridMesh");
  ComponentRegistry::Register<TerrainWater>("TerrainWater");
  ComponentRegistry::Register<TerrainBoundary>("TerrainBoundary");
}
