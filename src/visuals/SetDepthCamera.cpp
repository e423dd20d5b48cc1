/*
 * On start, asks the main camera for a depth texture; without a main camera nothing changes.
 */
#include "visuals/SetDepthCamera.h"

#include "engine/render/Camera.h"

void SetDepthCamera::Start() {
  if (engine::Camera* main = engine::Camera::main()) main->SetDepthTextureMode(engine::DepthTextureMode::Depth);
}
