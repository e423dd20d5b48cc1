/*
 * Holds the single instantiation of TerrainMeshBase for MyTerrian, matching the header's extern
 * declaration.
 */
#include "world_map/MyDynamicMesh.h"

#include "world_map/MyTerrian.h"

template class TerrainMeshBase<MyTerrian>;
