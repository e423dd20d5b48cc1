#pragma once
// The quadratic Bezier point used to round march route corners.
#include "engine/math/Vector3.h"

class Bezier {
 public:
  // t is clamped to [0, 1].
  static engine::Vector3 GetPoint(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                  float t);
};
