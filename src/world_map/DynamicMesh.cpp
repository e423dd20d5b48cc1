/*
 * Instantiates TerrainMeshBase for Terrian once, with Terrian's header included.
 */
#include "world_map/DynamicMesh.h"

#include "world_map/Terrian.h"

template class TerrainMeshBase<Terrian>;
