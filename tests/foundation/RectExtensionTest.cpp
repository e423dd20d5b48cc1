#include <gtest/gtest.h>

#include "foundation/RectExtension.h"

using Vantor::RectExtension;

TEST(RectExtension, EdgesCountOnlyForTheIncludingTest) {
  const engine::Rect rect(1.0f, 2.0f, 4.0f, 3.0f);  // x 1..5, y 2..5
  struct Case {
    engine::Vector2 point;
    bool include;
    bool exclude;
  };
  const Case cases[] = {
      {{3, 3}, true, true},     {{5, 3}, true, false},   {{1, 3}, true, false},  {{3, 5}, true, false},
      {{3, 2}, true, false},    {{1, 2}, true, false},   {{5.01f, 3}, false, false},
      {{3, 1.99f}, false, false}, {{0, 0}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RectExtension::ContainsIncludeEdge(rect, c.point), c.include) << c.point.x << "," << c.point.y;
    EXPECT_EQ(RectExtension::ContainsExcludeEdge(rect, c.point), c.exclude) << c.point.x << "," << c.point.y;
  }
}
