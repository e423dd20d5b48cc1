#pragma once
// Running minimum and maximum of 32-bit float values.
#include <cstdint>
#include <limits>

class FloatRange {
 public:
  float Min() const { return min_; }
  float Max() const { return max_; }

  void AddValue(float value);

  // Min truncated toward zero, minus 1, and Max truncated, plus 1; values beyond the 32-bit range
  // (an empty range's extremes among them) saturate to the int32 limits.
  int32_t IMin() const;
  int32_t IMax() const;

  // Widens the left range by the right one and answers the left range itself: no new range is made.
  friend FloatRange& operator+(FloatRange& left, const FloatRange& right) {
    left.AddValue(right.min_);
    left.AddValue(right.max_);
    return left;
  }

 private:
  float min_ = std::numeric_limits<float>::max();
  float max_ = -std::numeric_limits<float>::max();
};
