/*
 * Holds a line's ends and takes their ground heights at construction; after SetFrom or SetTo the
 * height flag is stale until CompareY runs.
 */
#include "march/MarchSimulator/PathLine.h"

#include "world_map/TerrainUtils.h"

namespace MarchSimulator {

PathLine::PathLine(float fromX, float fromZ, float toX, float toZ, int startIndex, int endIndex, float /*unused*/)
    : startIndex_(startIndex), endIndex_(endIndex), fromX_(fromX), fromZ_(fromZ), toX_(toX), toZ_(toZ) {
  fromY_ = TerrainUtils::CalY(fromX_, fromZ_);
  toY_ = TerrainUtils::CalY(toX_, toZ_);
  CompareY();
}

void PathLine::SetFrom(float x, float y, float z) {
  fromX_ = x;
  fromY_ = y;
  fromZ_ = z;
}

void PathLine::SetTo(float x, float y, float z) {
  toX_ = x;
  toY_ = y;
  toZ_ = z;
}

void PathLine::CompareY() {
  const float d = fromY_ - toY_;
  // Compares squares, so the sign does not matter: heights 1.0 and 1.2 give 0.04 and count as
  // different.
  differentY_ = d * d > 0.01f;
}

}  // namespace MarchSimulator
