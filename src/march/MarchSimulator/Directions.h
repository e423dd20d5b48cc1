#pragma once
// The eight grid directions of march routes, coded as angles in 64ths of a turn clockwise from north
// (north +z, east +x), with their unit steps and length factors.
#include <map>

namespace MarchSimulator {

class Directions {
 public:
  static constexpr int N = 0;
  static constexpr int NE = 8;
  static constexpr int E = 16;
  static constexpr int SE = 24;
  static constexpr int S = 32;
  static constexpr int SW = 40;
  static constexpr int W = 48;
  static constexpr int NW = 56;
  // Code distance of neighbouring directions, half and quarter turn.
  static constexpr int DETAIL_LEVEL = 8;
  static constexpr int DIR_H_ROUND = 32;
  static constexpr int DIR_Q_ROUND = 16;
  static constexpr float SQRT2 = 1.4142135f;

  // Code -> step or length factor; only the eight codes have entries.
  static const std::map<int, int>& X_STEP();
  static const std::map<int, int>& Z_STEP();
  static const std::map<int, float>& LENGTH_FACTOR();
  // The step of a code, 0 for a code that is none of the eight (the no-move direction -1).
  static int XStep(int dir);
  static int ZStep(int dir);

  // The direction of the step (dx, dz) and its length in cells; -1 and 0 for no step.
  static void GetDirAndBlocks(int dx, int dz, int& dir, int& blocks);
  // A step that is none of the eight directions.
  static bool IsDirect(int dx, int dz) { return dx * dz != 0 && dx * dx != dz * dz; }
  static bool IsTurningLeft(int from, int to) {
    const int d = to - from;
    return d <= 0 ? d > -DIR_H_ROUND : d > DIR_H_ROUND;
  }
};

}  // namespace MarchSimulator
