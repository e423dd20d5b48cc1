/*
 * Tracks two extremes and widens them to whole numbers: -2.5 to 3.2 gives -3 and 4.
 */
#include "foundation/FloatRange.h"

#include <cmath>

#include "engine/math/Mathf.h"

void FloatRange::AddValue(float value) {
  if (value < min_) min_ = value;
  // Not an else: the first value has to set both limits.
  if (value > max_) max_ = value;
}

int32_t FloatRange::IMin() const { return engine::Mathf::SaturatingToInt(std::trunc(static_cast<double>(min_)) - 1.0); }

int32_t FloatRange::IMax() const { return engine::Mathf::SaturatingToInt(std::trunc(static_cast<double>(max_)) + 1.0); }
