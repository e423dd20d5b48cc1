/*
 * Notes the start time once and leaves the frame counter at zero.
 */
#include "startup/FPS.h"

#include "engine/core/Time.h"
#include "engine/render/Texture2D.h"

void FPS::Start() {
  startTime_ = engine::Time::realtimeSinceStartup();
  frameCount_ = 0;
}

void FPS::OnDestroy() { texture_.reset(); }
