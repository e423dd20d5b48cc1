/*
 * Solves the straight line through two ground points for z from x and for x from z, once at
 * construction and again on each CalABC call.
 */
#include "march/MarchSimulator/PathLineDirect.h"

#include <limits>

namespace MarchSimulator {

PathLineDirect::PathLineDirect(float fromX, float fromZ, float toX, float toZ, int startIndex, int endIndex,
                               float unused)
    : PathLine(fromX, fromZ, toX, toZ, startIndex, endIndex, unused) {
  CalABC();
}

void PathLineDirect::CalABC() {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  kx_ = bx_ = kz_ = bz_ = nan;
  if (fromZ_ == toZ_) {
    kx_ = 0.0f;
    bx_ = fromZ_;
    return;
  }
  if (fromX_ == toX_) {
    kz_ = 0.0f;
    bz_ = fromX_;
    return;
  }
  // From (0, 2) to (4, 10): a is -0.125, so KZ 0.5, BZ -1, KX 2, BX 2.
  const float a = 1.0f / (fromZ_ - toZ_);
  kz_ = a * (fromX_ - toX_);
  bz_ = a * (toX_ * fromZ_ - fromX_ * toZ_);
  kx_ = 1.0f / kz_;
  bx_ = -kx_ * bz_;
}

}  // namespace MarchSimulator
