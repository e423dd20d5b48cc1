/*
 * Compares a point with a rectangle's four bounds, either counting the edges or not.
 */
#include "foundation/RectExtension.h"

namespace Vantor {

bool RectExtension::ContainsIncludeEdge(const engine::Rect& rect, engine::Vector2 point) {
  return rect.xMin() <= point.x && point.x <= rect.xMax() && rect.yMin() <= point.y && point.y <= rect.yMax();
}

bool RectExtension::ContainsExcludeEdge(const engine::Rect& rect, engine::Vector2 point) {
  // A rectangle of zero width or height contains no point by this test.
  return rect.xMin() < point.x && point.x < rect.xMax() && rect.yMin() < point.y && point.y < rect.yMax();
}

}  // namespace Vantor
