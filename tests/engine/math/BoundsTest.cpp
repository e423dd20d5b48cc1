/*
 * Checks Bounds, an axis-aligned box, against hand-computed numbers. The constructor takes a
 * centre and a full size while extents holds half the size, so size 2 around the origin spans -1
 * to 1 on each axis. Tests that modify a box do so step by step, each expectation building on the
 * box left by the previous call.
 */
#include "engine/math/Bounds.h"

#include <gtest/gtest.h>

#include "MathTestSupport.h"

using engine::Bounds;
using engine::Ray;
using engine::Vector3;

namespace {

TEST(Bounds, CenterExtentsMinMax) {
  Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
  EXPECT_EQ(b.extents, Vector3(1, 2, 3));
  EXPECT_EQ(b.size(), Vector3(2, 4, 6));
  EXPECT_EQ(b.min(), Vector3(0, 0, 0));
  EXPECT_EQ(b.max(), Vector3(2, 4, 6));
  // The centre is the midpoint, x = (-1 + 3) / 2 = 1, and the extent is half the span, 2. SetSize
  // below keeps that centre, so the maximum x becomes 1 + 0.5.
  b.SetMinMax(Vector3(-1, -1, -1), Vector3(3, 1, 1));
  EXPECT_EQ(b.center, Vector3(1, 0, 0));
  EXPECT_EQ(b.extents, Vector3(2, 1, 1));
  b.SetSize(Vector3(1, 1, 1));
  EXPECT_EQ(b.max(), Vector3(1.5f, 0.5f, 0.5f));
}

TEST(Bounds, EncapsulateAndExpand) {
  Bounds b(Vector3::zero, Vector3(2, 2, 2));
  b.Encapsulate(Vector3(5, 0, 0));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(5, 1, 1));
  b.Encapsulate(Vector3(0, 0, 0));  // already inside: unchanged
  EXPECT_EQ(b.max(), Vector3(5, 1, 1));
  // This box spans y from -10.5 to -9.5 and already fits in x and z, so only the lower y face
  // moves.
  b.Encapsulate(Bounds(Vector3(0, -10, 0), Vector3(1, 1, 1)));
  EXPECT_EQ(b.min(), Vector3(-1, -10.5f, -1));
  // The amount is added to the full size, so each face moves out by half of it: the maximum goes
  // from (5, 1, 1) to (6, 2, 2).
  b.Expand(2);
  EXPECT_EQ(b.min(), Vector3(-2, -11.5f, -2));
  EXPECT_EQ(b.max(), Vector3(6, 2, 2));
  b.Expand(Vector3(0, 0, 4));
  EXPECT_EQ(b.max(), Vector3(6, 2, 4));
}

TEST(Bounds, ContainsAndIntersectsIncludeTheFaces) {
  const Bounds b(Vector3::zero, Vector3(2, 2, 2));
  EXPECT_TRUE(b.Contains(Vector3(1, 1, 1)));
  EXPECT_TRUE(b.Contains(Vector3(0, 0, 0)));
  EXPECT_FALSE(b.Contains(Vector3(1.01f, 0, 0)));
  EXPECT_TRUE(b.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2))));  // touching faces
  EXPECT_FALSE(b.Intersects(Bounds(Vector3(2.1f, 0, 0), Vector3(2, 2, 2))));
  EXPECT_TRUE(b.Intersects(Bounds(Vector3(0, 0, 0), Vector3(0.1f, 0.1f, 0.1f))));
}

TEST(Bounds, IntersectRay) {
  const Bounds b(Vector3(0, 0, 10), Vector3(2, 2, 2));  // z from 9 to 11
  struct Case {
    Vector3 origin, direction;
    bool hit;
    float distance;
  };
  // Directions need not be unit length, yet the distance is in world units: {1, 0, 2} reaches z =
  // 9 after 4.5 multiples of a vector of length sqrt(5). For a miss the distance column is only
  // filler and is not compared.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, true, 9.0f},
      {{0, 0, 20}, {0, 0, -1}, true, 9.0f},
      {{0, 0, 0}, {0, 0, -1}, false, 0.0f},      // box behind the ray
      {{0, 0, 10}, {1, 0, 0}, true, 0.0f},       // origin inside
      {{5, 0, 0}, {0, 0, 1}, false, 0.0f},       // parallel, outside the x slab
      {{1, 0, 0}, {0, 0, 1}, true, 9.0f},        // parallel, on the face
      {{-5, 0, 10}, {1, 0, 0}, true, 4.0f},
      {{-5, 0, 0}, {1, 0, 2}, true, 4.5f * 2.2360680f},  // enters through z = 9 at x = -0.5
      {{-5, 5, 0}, {1, 0, 2}, false, 0.0f},
  };
  for (const Case& c : cases) {
    float distance = -1.0f;
    const Ray ray(c.origin, c.direction);
    EXPECT_EQ(b.IntersectRay(ray, distance), c.hit) << c.origin.x << ", " << c.origin.y << ", " << c.origin.z;
    EXPECT_EQ(b.IntersectRay(ray), c.hit);
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, 1e-4f);
    }
  }
}

TEST(Bounds, ClosestPointAndDistance) {
  const Bounds b(Vector3::zero, Vector3(2, 2, 2));
  EXPECT_EQ(b.ClosestPoint(Vector3(0.5f, 0, 0)), Vector3(0.5f, 0, 0));
  EXPECT_EQ(b.ClosestPoint(Vector3(5, 0.5f, -3)), Vector3(1, 0.5f, -1));
  // The point lies 3 beyond the x face and 4 beyond the y face, and z is inside and adds nothing.
  EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(4, 5, 0)), 9.0f + 16.0f);
  EXPECT_EQ(b.SqrDistance(Vector3::zero), 0.0f);
  EXPECT_EQ(b, Bounds(Vector3::zero, Vector3(2, 2, 2)));
  EXPECT_NE(b, Bounds(Vector3::zero, Vector3(2, 2, 3)));
}

}  // namespace
