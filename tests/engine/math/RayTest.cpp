/*
 * Checks that Ray keeps its direction at unit length, so the argument of GetPoint is a distance
 * from the origin.
 */
#include "engine/math/Ray.h"

#include <gtest/gtest.h>

#include "MathTestSupport.h"

using engine::Ray;
using engine::Vector3;

namespace {

TEST(Ray, DirectionIsNormalizedAndPointsFollowIt) {
  Ray ray(Vector3(1, 2, 3), Vector3(0, 0, 5));
  EXPECT_EQ(ray.direction(), Vector3::forward);
  EXPECT_EQ(ray.GetPoint(4), Vector3(1, 2, 7));
  EXPECT_EQ(ray.GetPoint(-1), Vector3(1, 2, 2));
  ray.SetDirection(Vector3(3, 4, 0));
  EXPECT_EQ(ray.direction(), Vector3(0.6f, 0.8f, 0));
  // Five units along (0.6, 0.8, 0) add (3, 4, 0) to the origin.
  EXPECT_EQ(ray.GetPoint(5), Vector3(4, 6, 3));
  ray.origin = Vector3::zero;
  EXPECT_EQ(ray.GetPoint(10), Vector3(6, 8, 0));
  EXPECT_EQ(Ray(Vector3::zero, Vector3::zero).direction(), Vector3::zero);
}

}  // namespace
