/*
 * Ties each zoned terrain component type to the name under which the engine's component registry
 * knows it.
 */
#include "world_map/ZonedComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "world_map/MyDynamicMesh.h"
#include "world_map/MyGridMesh.h"
#include "world_map/MyTerrian.h"
#include "world_map/MyTerrianMesh.h"

void RegisterZonedComponents() {
  using engine::ComponentRegistry;
  // Registered as abstract, unlike the three types below.
  ComponentRegistry::RegisterAbstract<MyDynamicMesh>("MyDynamicMesh");
  ComponentRegistry::Register<MyTerrianMesh>("MyTerrianMesh");
  ComponentRegistry::Register<MyGridMesh>("MyGridMesh");
  ComponentRegistry::Register<MyTerrian>("MyTerrian");
}
