#pragma once
// The grid the soldiers' path searches run on: the world map's tiles, one cell per tile. A tile can be
// walked when it lies on the tile grid and its block type is 0; without a tile grid every tile of the map
// size is open ground. Points follow the tile map's height.
#include <memory>

#include "engine/pathfinding/GridGraph.h"

std::shared_ptr<const engine::GridGraph> MakeTileGridGraph();
// Makes the tile grid the graph of every searcher (engine::Seeker).
void InstallTileGridSearch();
