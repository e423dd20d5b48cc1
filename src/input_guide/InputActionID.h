#pragma once
// The gesture ids the recogniser produces and the scripts' handler tells apart. 6 to 9 are unused.
#include <cstdint>

class InputActionID {
 public:
  static constexpr int32_t IA_NONE = 0;
  static constexpr int32_t IA_ONEPOINT_CLICK = 1;
  static constexpr int32_t IA_ONEPOINT_DOUBLECLICK = 2;
  static constexpr int32_t IA_ONEPOINT_DRAG = 3;
  static constexpr int32_t IA_ONEPOINT_DRAG_EXIT = 4;
  static constexpr int32_t IA_ONEPOINT_PRESS = 5;
  static constexpr int32_t IA_TWOPOINT_CLICK = 10;
  static constexpr int32_t IA_TWOPOINT_DOUBLECLICK = 11;
  static constexpr int32_t IA_TWOPOINT_DRAG = 12;
  static constexpr int32_t IA_TWOPOINT_DRAG_EXIT = 13;
  static constexpr int32_t IA_THREE_CLICK = 14;
};
