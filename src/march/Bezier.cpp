/*
 * Evaluates one point of a curve that starts at p0, ends at p2 and bends towards p1.
 */
#include "march/Bezier.h"

#include <algorithm>

engine::Vector3 Bezier::GetPoint(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                 float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float u = 1.0f - t;
  // The weights add up to 1; t = 0.5 gives 0.25, 0.5 and 0.25.
  return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}
