/*
 * Checks Rect as a position plus a size, with edges, corners and centre derived from them. The
 * setter test changes one rectangle step by step, so each expectation depends on the calls before
 * it. The containment and overlap tests settle what happens on shared edges and with negative
 * sizes.
 */
#include "engine/math/Rect.h"

#include <gtest/gtest.h>

#include "MathTestSupport.h"

using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {

TEST(Rect, EdgesAndDerivedValues) {
  const Rect r(1, 2, 4, 6);
  EXPECT_EQ(r.xMin(), 1.0f);
  EXPECT_EQ(r.yMin(), 2.0f);
  EXPECT_EQ(r.xMax(), 5.0f);
  EXPECT_EQ(r.yMax(), 8.0f);
  EXPECT_EQ(r.center(), Vector2(3, 5));
  EXPECT_EQ(r.size(), Vector2(4, 6));
  EXPECT_EQ(r.position(), Vector2(1, 2));
  EXPECT_EQ(r.min(), Vector2(1, 2));
  EXPECT_EQ(r.max(), Vector2(5, 8));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 8), r);
  EXPECT_EQ(Rect(Vector2(1, 2), Vector2(4, 6)), r);
  EXPECT_EQ(Rect::zero, Rect());
}

TEST(Rect, SettingAnEdgeKeepsTheOpposite) {
  Rect r(1, 2, 4, 6);
  r.SetXMin(0);
  // Moving the left edge from 1 to 0 widens the rectangle from 4 to 5, so the right edge stays at
  // 5.
  EXPECT_EQ(r, Rect(0, 2, 5, 6));
  r.SetYMin(4);
  EXPECT_EQ(r, Rect(0, 4, 5, 4));
  r.SetXMax(10);
  r.SetYMax(5);
  EXPECT_EQ(r, Rect(0, 4, 10, 1));
  r.SetMin(Vector2(-1, -1));
  r.SetMax(Vector2(1, 1));
  EXPECT_EQ(r, Rect(-1, -1, 2, 2));
  r.SetCenter(Vector2(10, 10));
  // The size is kept, so the corner lands at 10 - 2 / 2 = 9.
  EXPECT_EQ(r, Rect(9, 9, 2, 2));
  r.SetPosition(Vector2(0, 0));
  r.SetSize(Vector2(3, 4));
  EXPECT_EQ(r, Rect(0, 0, 3, 4));
}

TEST(Rect, ContainsIsHalfOpen) {
  const Rect r(0, 0, 2, 2);
  struct Case {
    Vector2 p;
    bool inside;
  };
  // The low edges are inside and the high edges outside, so a point on the border of two adjacent
  // rectangles belongs to just one.
  const Case cases[] = {
      {{1, 1}, true},   {{0, 0}, true},  {{2, 1}, false}, {{1, 2}, false},
      {{2, 2}, false},  {{-0.01f, 1}, false}, {{1.99f, 1.99f}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
  // The Vector3 overload ignores z.
  EXPECT_TRUE(r.Contains(Vector3(1, 1, 100)));
}

TEST(Rect, OverlapsNeedsSharedInterior) {
  const Rect r(0, 0, 2, 2);
  struct Case {
    Rect other;
    bool overlaps;
  };
  const Case cases[] = {
      {Rect(1, 1, 2, 2), true},    {Rect(2, 0, 2, 2), false},  {Rect(0, -2, 2, 2), false},
      {Rect(0.5f, 0.5f, 1, 1), true}, {Rect(-5, -5, 20, 20), true}, {Rect(3, 3, 1, 1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.Overlaps(c.other), c.overlaps);
    // Overlap must not depend on which rectangle is asked.
    EXPECT_EQ(c.other.Overlaps(r), c.overlaps);
  }
  // A rectangle given with negative size overlaps only when allowed to be turned round.
  const Rect inverted(3, 3, -2, -2);  // covers (1, 1) to (3, 3)
  EXPECT_FALSE(r.Overlaps(inverted));
  // Turned round, it spans 1 to 3 on both axes and shares the square from 1 to 2 with r.
  EXPECT_TRUE(r.Overlaps(inverted, true));
  // Permission to turn round does not force a match: this one becomes 4 to 5, clear of r.
  EXPECT_FALSE(r.Overlaps(Rect(5, 5, -1, -1), true));
}

}  // namespace
