#include "world_map/TerrainScreen_Fog.h"
