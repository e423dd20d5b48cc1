#pragma once
// Rectangle tests that the scripts call as methods of rectangles.
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Vantor {

class RectExtension {
 public:
  // Inside or on any edge: xMin <= x <= xMax and yMin <= y <= yMax.
  static bool ContainsIncludeEdge(const engine::Rect& rect, engine::Vector2 point);
  // Strictly inside: xMin < x < xMax and yMin < y < yMax.
  static bool ContainsExcludeEdge(const engine::Rect& rect, engine::Vector2 point);
};

}  // namespace Vantor
