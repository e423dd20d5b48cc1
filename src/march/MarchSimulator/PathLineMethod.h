#pragma once
// Clipping tests of the route drawer: is a route line within the ticker's view circle, and the part of a
// straight line inside a rectangle of the ground plane.
#include <array>

#include "engine/math/Vector3.h"

namespace MarchSimulator {

class PathLine;
class PathLineDirect;

class PathLineMethod {
 public:
  // The ground segment of the line comes within the view circle of the route ticker.
  static bool IsInScreen(const PathLine& line);
  // The same against a circle of centre (cx, cz) and squared radius r2.
  static bool IsInCircle(const PathLine& line, float cx, float cz, float r2);
  // The part of the line inside [minX, maxX] x [minZ, maxZ]: points[0] on the start side. False when none;
  // the points are written only on success.
  static bool GetCrossPos(const PathLineDirect& line, float minX, float minZ, float maxX, float maxZ,
                          std::array<engine::Vector3, 2>& points);
  static bool GetCrossPos(const PathLineDirect& line, int minX, int minZ, int size,
                          std::array<engine::Vector3, 2>& points) {
    return GetCrossPos(line, static_cast<float>(minX), static_cast<float>(minZ), static_cast<float>(minX + size),
                       static_cast<float>(minZ + size), points);
  }

  // z on the line at x, and x at z.
  static float Z(const PathLineDirect& line, float x);
  static float X(const PathLineDirect& line, float z);
};

}  // namespace MarchSimulator
