#pragma once
// A straight route line with its equations in the ground plane: z = KX x + BX and x = KZ z + BZ. A line
// parallel to an axis keeps the other pair NaN.
#include "march/MarchSimulator/PathLine.h"

namespace MarchSimulator {

class PathLineDirect : public PathLine {
 public:
  PathLineDirect(float fromX, float fromZ, float toX, float toZ, int startIndex, int endIndex, float unused = 0.0f);

  float KX() const { return kx_; }
  float BX() const { return bx_; }
  float KZ() const { return kz_; }
  float BZ() const { return bz_; }

  // Recomputes the equations from the ends.
  void CalABC();

 private:
  float kx_;
  float bx_;
  float kz_;
  float bz_;
};

}  // namespace MarchSimulator
