/*
 * Turns cell steps into one of eight direction codes and a length, and codes back into unit steps
 * through constant tables that are built on first use.
 */
#include "march/MarchSimulator/Directions.h"

#include <algorithm>

namespace MarchSimulator {

const std::map<int, int>& Directions::X_STEP() {
  static const std::map<int, int> table{{N, 0}, {NE, 1}, {E, 1}, {SE, 1}, {S, 0}, {SW, -1}, {W, -1}, {NW, -1}};
  return table;
}

const std::map<int, int>& Directions::Z_STEP() {
  static const std::map<int, int> table{{N, 1}, {NE, 1}, {E, 0}, {SE, -1}, {S, -1}, {SW, -1}, {W, 0}, {NW, 1}};
  return table;
}

const std::map<int, float>& Directions::LENGTH_FACTOR() {
  static const std::map<int, float> table{{N, 1.0f}, {NE, SQRT2}, {E, 1.0f}, {SE, SQRT2},
                                          {S, 1.0f}, {SW, SQRT2}, {W, 1.0f}, {NW, SQRT2}};
  return table;
}

int Directions::XStep(int dir) {
  const auto it = X_STEP().find(dir);
  return it != X_STEP().end() ? it->second : 0;
}

int Directions::ZStep(int dir) {
  const auto it = Z_STEP().find(dir);
  return it != Z_STEP().end() ? it->second : 0;
}

void Directions::GetDirAndBlocks(int dx, int dz, int& dir, int& blocks) {
  // The sign of the product tells diagonals from straight steps; it is taken in long long because
  // two large int steps would overflow.
  const long long p = static_cast<long long>(dx) * dz;
  if (p > 0) {
    dir = dx > 0 ? NE : SW;
  } else if (p < 0) {
    dir = dx > 0 ? SE : NW;
  } else if (dz != 0) {
    dir = dz > 0 ? N : S;
  } else if (dx != 0) {
    dir = dx > 0 ? E : W;
  } else {
    dir = -1;
    blocks = 0;
    return;
  }
  // The longer axis gives the length: (-2, -2) is SW with max(2, 2) = 2, and (3, 0) is E with
  // max(3, 0) = 3.
  blocks = std::max(dx * XStep(dir), dz * ZStep(dir));
}

}  // namespace MarchSimulator
