#include "visuals/LightbeamSettings.h"
