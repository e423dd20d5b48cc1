#pragma once
// Registers the island terrain's component types by name, for scenes and object templates: "Terrian",
// "TerrianMesh", "GridMesh", "TerrainWater", "TerrainBoundary".
void RegisterIslandComponents();
