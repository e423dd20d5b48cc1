#pragma once
// Base of the island map's run-time meshes (ground, grid overlay, water) over the island terrain root.
#include "world_map/TerrainMeshBase.h"

class Terrian;

extern template class TerrainMeshBase<Terrian>;

class DynamicMesh : public TerrainMeshBase<Terrian> {};
