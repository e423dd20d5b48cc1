/*
 * Replaces a path point's y with the terrain height at its x and z plus the lift, so projecting
 * twice adds the lift once.
 */
#include "world_map/Road.h"

#include "world_map/Terrian.h"

Road::Road(RectsGroup* group, float width, float uvRatio, float uvHeight, Terrian* root, float lift)
    : PathLine(group, width, uvRatio, uvHeight), terrain(root), liftHeight(lift) {}

engine::Vector3 Road::ProjectPoint(const engine::Vector3& point) {
  const Terrian* root = terrain.get();
  if (!root) return point;
  return {point.x, root->CalY(point.x, point.z) + liftHeight, point.z};
}
