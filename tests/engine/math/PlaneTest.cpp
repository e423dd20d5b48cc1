/*
 * Checks planes stored as a unit normal and a distance, where a point p lies on the plane when
 * Dot(normal, p) + distance is 0. Every constructor must lead to that form, and the side, closest
 * point and ray queries rest on it.
 */
#include "engine/math/Plane.h"

#include <gtest/gtest.h>

#include "MathTestSupport.h"

using engine::Plane;
using engine::Ray;
using engine::Vector3;

namespace {

TEST(Plane, ConstructionNormalizesAndPlacesThePlane) {
  const Plane p(Vector3(0, 5, 0), Vector3(3, 2, 1));  // the horizontal plane y = 2
  EXPECT_EQ(p.normal, Vector3::up);
  // The distance is -Dot(normal, point), which is -2 for a plane at y = 2.
  EXPECT_FLOAT_EQ(p.distance, -2.0f);
  const Plane q(Vector3(0, 0, 2), 3.0f);
  EXPECT_EQ(q.normal, Vector3::forward);
  EXPECT_EQ(q.distance, 3.0f);
  // Three points: normal = Cross(b - a, c - a).
  const Plane t(Vector3(0, 1, 0), Vector3(0, 1, 1), Vector3(1, 1, 0));
  EXPECT_EQ(t.normal, Vector3::up);
  EXPECT_FLOAT_EQ(t.distance, -1.0f);
  // Swapping the last two points reverses the winding and so the normal.
  const Plane reversed(Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(0, 1, 1));
  EXPECT_EQ(reversed.normal, Vector3::down);
  EXPECT_EQ(p.flipped().normal, Vector3::down);
  EXPECT_FLOAT_EQ(p.flipped().distance, 2.0f);
}

TEST(Plane, SignedDistanceSideAndClosestPoint) {
  const Plane p(Vector3::up, Vector3(0, 2, 0));
  EXPECT_FLOAT_EQ(p.GetDistanceToPoint(Vector3(7, 5, -1)), 3.0f);
  EXPECT_FLOAT_EQ(p.GetDistanceToPoint(Vector3(0, -1, 0)), -3.0f);
  EXPECT_TRUE(p.GetSide(Vector3(0, 3, 0)));
  EXPECT_FALSE(p.GetSide(Vector3(0, 1, 0)));
  EXPECT_FALSE(p.GetSide(Vector3(0, 2, 0)));  // on the plane
  EXPECT_TRUE(p.SameSide(Vector3(0, 3, 0), Vector3(9, 4, 9)));
  EXPECT_FALSE(p.SameSide(Vector3(0, 3, 0), Vector3(0, 0, 0)));
  // The point is 9 - 2 = 7 away and moves back by that much along the normal.
  EXPECT_EQ(p.ClosestPointOnPlane(Vector3(4, 9, -2)), Vector3(4, 2, -2));
  Plane f = p;
  f.Flip();
  EXPECT_FLOAT_EQ(f.GetDistanceToPoint(Vector3(7, 5, -1)), -3.0f);
}

TEST(Plane, Raycast) {
  const Plane ground(Vector3::up, Vector3::zero);
  struct Case {
    Vector3 origin, direction;
    bool hit;
    float enter;
  };
  // The ray direction is normalized, so the slanted ray travels 10 * sqrt(2) = 14.142 units. A hit
  // needs a positive distance, hence false for a start on the plane.
  const Case cases[] = {
      {{0, 10, 0}, {0, -1, 0}, true, 10.0f},
      {{0, 10, 0}, {0, -1, 1}, true, 14.142136f},
      {{0, -4, 0}, {0, 1, 0}, true, 4.0f},        // from below
      {{0, 10, 0}, {0, 1, 0}, false, -10.0f},     // plane behind the ray
      {{0, 10, 0}, {1, 0, 0}, false, 0.0f},       // parallel
      {{0, 0, 0}, {0, -1, 0}, false, 0.0f},       // starting on the plane
  };
  for (const Case& c : cases) {
    // The sentinel 99 shows that Raycast writes enter on a miss too: -10 when the plane is behind,
    // 0 when parallel.
    float enter = 99.0f;
    EXPECT_EQ(ground.Raycast(Ray(c.origin, c.direction), enter), c.hit);
    EXPECT_NEAR(enter, c.enter, 1e-4f);
  }
}

}  // namespace
