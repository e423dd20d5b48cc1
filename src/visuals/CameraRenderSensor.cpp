#include "visuals/CameraRenderSensor.h"
