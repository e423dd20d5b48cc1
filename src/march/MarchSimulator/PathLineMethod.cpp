/*
 * Tests route lines against the ticker's view and cuts straight ones to a rectangle. The circle
 * test works on squared distances, so it needs no square root. The clip first narrows the
 * rectangle's range along one axis, then cuts it with the line's ends and fills in the other axis
 * and the height from the line's equations.
 */
#include "march/MarchSimulator/PathLineMethod.h"

#include <algorithm>

#include "march/MarchSimulator/PathLineDirect.h"
#include "march/UpdateManager.h"

namespace MarchSimulator {

bool PathLineMethod::IsInScreen(const PathLine& line) {
  const UpdateManager* m = UpdateManager::Instance();
  return IsInCircle(line, m->ScreenX(), m->ScreenZ(), m->MaxDistance());
}

bool PathLineMethod::IsInCircle(const PathLine& line, float cx, float cz, float r2) {
  const float dx = cx - line.FromX();
  const float dz = cz - line.FromZ();
  const float a = dx * dx + dz * dz;
  if (a < r2) return true;
  const float lx = line.ToX() - line.FromX();
  const float lz = line.ToZ() - line.FromZ();
  const float dl = dx * lx + dz * lz;
  // A line with no length also ends here, since its dl is 0; only the start test above can accept
  // it.
  if (dl <= 0.0f) return false;  // the centre lies behind the start
  const float ex = cx - line.ToX();
  const float ez = cz - line.ToZ();
  if (ex * ex + ez * ez < r2) return true;
  if (ex * lx + ez * lz >= 0.0f) return false;  // beyond the end
  const float l2 = lx * lx + lz * lz;
  // The squared distance to the line, a - dl * dl / l2, is compared with both sides multiplied by
  // l2 to avoid the division. For (0, 0) to (10, 0), centre (5, 3) and r2 16: 3400 - 2500 = 900 <=
  // 1600, so it is inside.
  return a * l2 - dl * dl <= r2 * l2;
}

bool PathLineMethod::GetCrossPos(const PathLineDirect& line, float minX, float minZ, float maxX, float maxZ,
                                 std::array<engine::Vector3, 2>& points) {
  engine::Vector3 p0(0.0f, line.FromY(), 0.0f);
  engine::Vector3 p1(0.0f, line.FromY(), 0.0f);
  const float kx = line.KX();
  const float bx = line.BX();
  const float kz = line.KZ();
  const float bz = line.BZ();
  // A NaN KX (x constant) counts as not zero.
  if (kx != 0.0f) {
    // A sloped line narrows the z range to where its x is within bounds: z = 2x + 2 with x 0..4
    // and z 0..6 leaves 2..6.
    if (kz != 0.0f) {
      const float zA = kx * minX + bx;
      const float zB = kx * maxX + bx;
      if (kx > 0.0f) {
        if (zB < minZ || zA > maxZ) return false;
        minZ = std::max(minZ, zA);
        maxZ = std::min(maxZ, zB);
      } else if (kx < 0.0f) {
        if (zA < minZ || zB > maxZ) return false;
        minZ = std::max(minZ, zB);
        maxZ = std::min(maxZ, zA);
      }
    } else if (bz < minX || bz > maxX) {
      return false;
    }
    if (line.ToZ() > line.FromZ()) {
      if (maxZ < line.FromZ() || line.ToZ() < minZ) return false;
      p0.z = std::max(minZ, line.FromZ());
      p1.z = std::min(maxZ, line.ToZ());
    } else {
      // Travel towards smaller z, so p0 takes the upper bound to stay on the start side.
      if (maxZ < line.ToZ() || minZ > line.FromZ()) return false;
      p0.z = std::min(maxZ, line.FromZ());
      p1.z = std::max(minZ, line.ToZ());
    }
    if (line.DifferentY()) {
      // CalABC gives a line of equal z a KX of 0, so this divisor is not zero.
      const float slope = (line.ToY() - line.FromY()) / (line.ToZ() - line.FromZ());
      p0.y += slope * (p0.z - line.FromZ());
      p1.y += slope * (p1.z - line.FromZ());
    }
    // KX may be NaN here, but KZ is a number; with KZ 0 both points get x = BZ.
    p0.x = p0.z * kz + bz;
    p1.x = p1.z * kz + bz;
  } else {
    if (bx < minZ || bx > maxZ) return false;
    if (line.ToX() > line.FromX()) {
      if (line.ToX() < minX || maxX < line.FromX()) return false;
      p0.x = std::max(minX, line.FromX());
      p1.x = std::min(maxX, line.ToX());
    } else {
      if (line.FromX() < minX || maxX < line.ToX()) return false;
      p0.x = std::min(maxX, line.FromX());
      p1.x = std::max(minX, line.ToX());
    }
    if (line.DifferentY() && line.ToX() != line.FromX()) {
      const float slope = (line.ToY() - line.FromY()) / (line.ToX() - line.FromX());
      p0.y += slope * (p0.x - line.FromX());
      p1.y += slope * (p1.x - line.FromX());
    } else if (line.DifferentY()) {
      // A line with no length on the ground (the troop right above or below its end): no slope to follow,
      // each end keeps its own height.
      p1.y = line.ToY();
    }
    p0.z = bx;
    p1.z = bx;
  }
  points = {p0, p1};
  return true;
}

float PathLineMethod::Z(const PathLineDirect& line, float x) { return line.KX() * x + line.BX(); }

float PathLineMethod::X(const PathLineDirect& line, float z) { return line.KZ() * z + line.BZ(); }

}  // namespace MarchSimulator
