/*
 * Checks the triangle's point test and its coordinate ranges in the x/z plane. Both winding orders
 * go through the same point test, and a range is read back before and after it is replaced.
 */
#include "world_map/RoadTriangle.h"

#include <gtest/gtest.h>

namespace {

using engine::Vector3;

TEST(RoadTriangleTest, InsideCountsTheEdgesAndIgnoresHeights) {
  // Heights of the corners are dropped.
  const RoadTriangle t(Vector3(0.0f, 5.0f, 0.0f), Vector3(4.0f, -3.0f, 0.0f), Vector3(0.0f, 9.0f, 4.0f));
  EXPECT_EQ(t.A(), Vector3(0.0f, 0.0f, 0.0f));
  struct Case {
    float x, z;
    bool inside;
  };
  // The slanted edge is x + z = 4: (2, 2) sums to 4 and lies on it, so it counts as inside, while
  // (2.1, 2.1) sums to 4.2 and falls outside.
  for (const Case& c : {Case{1.0f, 1.0f, true}, Case{0.0f, 0.0f, true}, Case{2.0f, 0.0f, true}, Case{2.0f, 2.0f, true},
                        Case{0.0f, 3.0f, true}, Case{2.1f, 2.1f, false}, Case{-0.1f, 1.0f, false},
                        Case{1.0f, -0.1f, false}, Case{5.0f, 5.0f, false}}) {
    EXPECT_EQ(t.IsInTriangle(c.x, c.z), c.inside) << c.x << "," << c.z;
  }
  // The winding does not matter.
  const RoadTriangle r(Vector3(0.0f, 0.0f, 4.0f), Vector3(4.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(r.IsInTriangle(1.0f, 1.0f));
  EXPECT_FALSE(r.IsInTriangle(3.0f, 3.0f));
}

TEST(RoadTriangleTest, RangesSpanTheCornersAndCanBeReplaced) {
  RoadTriangle t(Vector3(-1.0f, 0.0f, 2.0f), Vector3(3.0f, 0.0f, -5.0f), Vector3(1.0f, 0.0f, 7.0f));
  EXPECT_FLOAT_EQ(t.XRange().Min(), -1.0f);
  EXPECT_FLOAT_EQ(t.XRange().Max(), 3.0f);
  EXPECT_FLOAT_EQ(t.ZRange().Min(), -5.0f);
  EXPECT_FLOAT_EQ(t.ZRange().Max(), 7.0f);
  // A new range must hold no value yet: if it began at 0, adding 10 would leave the minimum at 0.
  FloatRange other;
  other.AddValue(10.0f);
  t.SetXRange(other);
  EXPECT_FLOAT_EQ(t.XRange().Min(), 10.0f);
  EXPECT_TRUE((PointInt{1, 2} == PointInt{1, 2}));
  EXPECT_FALSE((PointInt{1, 2} == PointInt{2, 1}));
  EXPECT_TRUE((PointInt{1, 2} != PointInt{1, 3}));
}

}  // namespace
