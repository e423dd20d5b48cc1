/*
 * Builds the geometry of one route from its script cells. SetData fixes the end points first,
 * since both builders read them, then makes either straight lines between the ends or a grid path.
 * The grid path joins equal steps into runs, and each run appends its points to the shared
 * AllPoses list and records its index range in a line. Runs must therefore be built in order, each
 * one starting at the cell where the last one stopped.
 */
#include "march/MarchSimulator/Path.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "march/Bezier.h"
#include "march/MapPathUtil.h"
#include "march/MarchSimulator/Directions.h"
#include "march/MarchSimulator/PathLineDirect.h"
#include "world_map/TerrainMapData.h"
#include "world_map/TerrainUtils.h"

using engine::Vector3;

namespace MarchSimulator {

namespace {

// Cell differences of arbitrary script values, kept inside the int range (symmetric, so a length is never
// the negation of the int minimum).
int Step(int to, int from) {
  const long long d = static_cast<long long>(to) - from;
  return static_cast<int>(
      std::clamp<long long>(d, -std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
}

// The steps k in [1, n] whose cell (x + sx k, z + sz k) lies on the grid, as [lo, hi] (empty when lo > hi).
std::pair<long long, long long> StepsOnGrid(long long x, long long z, int sx, int sz, long long n) {
  const TerrainMapData* data = TerrainMapData::Data();
  long long lo = 1, hi = n;
  // Narrows the range so that 0 <= p + s * k < size. With p = -3, s = 1, size = 10 and n = 20 the
  // steps are 3 to 12, which are cells 0 to 9. Without map data the size is 0 and the range comes
  // out empty.
  const auto clip = [&](long long p, int s, long long size) {
    if (s == 0) {
      if (p < 0 || p >= size) hi = 0;
    } else if (s > 0) {
      lo = std::max(lo, -p);
      hi = std::min(hi, size - 1 - p);
    } else {
      lo = std::max(lo, p - (size - 1));
      hi = std::min(hi, p);
    }
  };
  clip(x, sx, data ? data->cols() : 0);
  clip(z, sz, data ? data->rows() : 0);
  return {lo, hi};
}

Vector3 Lifted(float x, float z) {
  Vector3 p(x, 0.0f, z);
  MapPathUtil::CalY(p);
  return p;
}

bool IsSlope(int x, int z) { return static_cast<int>(TerrainMapData::GetTerrainType(x, z)) == Path::SlopeTerrainType; }

}  // namespace

void Path::SetData(uint64_t id, std::span<const int> cells, bool isSelfArmy, bool isSpy) {
  if (cells.size() < 4) return;
  SetEnds(cells);
  ID = id;
  IsSelfArmy = isSelfArmy;
  IsSpy = isSpy;
  // The spy flag wins when both flags are set: such a route gets a single straight line.
  if (isSelfArmy && !isSpy) {
    BuildGridPath(cells);
  } else {
    BuildDirectLines(isSpy ? 1 : 2);
  }
}

void Path::SetEnds(std::span<const int> cells) {
  const size_t n = cells.size();
  // Ends sit at cell centres, so cell (10, 4) gives (10.5, 4.5). Their height is the plain ground
  // height, without the lift that inner points get.
  const float sx = static_cast<float>(cells[0]) + HalfCell;
  const float sz = static_cast<float>(cells[1]) + HalfCell;
  const float ex = static_cast<float>(cells[n - 2]) + HalfCell;
  const float ez = static_cast<float>(cells[n - 1]) + HalfCell;
  StartPos = Vector3(sx, TerrainUtils::CalY(sx, sz), sz);
  EndPos = Vector3(ex, TerrainUtils::CalY(ex, ez), ez);
}

void Path::BuildDirectLines(int count) {
  AllPoses = {StartPos, EndPos};
  Lines.clear();
  for (int i = 0; i < count; ++i)
    Lines.push_back(std::make_shared<PathLineDirect>(StartPos.x, StartPos.z, EndPos.x, EndPos.z, 0, 2));
}

void Path::BuildGridPath(std::span<const int> cells) {
  const size_t n = cells.size();
  std::vector<Run> runs;
  for (size_t i = 0; i + 3 < n; i += 2) {
    int dir = -1;
    int blocks = 0;
    Directions::GetDirAndBlocks(Step(cells[i + 2], cells[i]), Step(cells[i + 3], cells[i + 1]), dir, blocks);
    // A repeated cell is no step: it has no direction to walk.
    if (dir < 0) continue;
    // Cells (0,0), (1,0), (2,0), (2,1) become two runs, E with 2 blocks and N with 1. If all cells
    // are equal there are no runs, Lines stays empty and the drawer skips the route.
    if (!runs.empty() && runs.back().dir == dir) {
      runs.back().blocks += blocks;
    } else {
      runs.push_back({dir, blocks});
    }
  }
  AllPoses.clear();
  Lines.clear();
  long long x = cells[0];
  long long z = cells[1];
  for (size_t r = 0; r < runs.size(); ++r) Lines.push_back(BuildRunLine(runs, r, x, z));
}

std::shared_ptr<PathLine> Path::BuildRunLine(const std::vector<Run>& runs, size_t r, long long& x, long long& z) {
  const int sx = Directions::XStep(runs[r].dir);
  const int sz = Directions::ZStep(runs[r].dir);
  const long long len = runs[r].blocks;
  const long long x0 = x;
  const long long z0 = z;
  const int first = static_cast<int>(AllPoses.size());
  const float fx0 = static_cast<float>(x0);
  const float fz0 = static_cast<float>(z0);

  if (r == 0) {
    AllPoses.push_back(StartPos);
  } else {
    // Second half of the corner curve at the entry cell.
    const int px = Directions::XStep(runs[r - 1].dir);
    const int pz = Directions::ZStep(runs[r - 1].dir);
    // These are the same three control points the previous run used for its first half, so t = 0.6
    // continues smoothly from its last point at 0.4. Changing the offsets here or there alone
    // would break the corner.
    const Vector3 p0 = Lifted(fx0 - CornerOffset * px + HalfCell, fz0 - CornerOffset * pz + HalfCell);
    const Vector3 p1 = Lifted(fx0 + HalfCell, fz0 + HalfCell);
    const Vector3 p2 = Lifted(fx0 + CornerOffset * sx + HalfCell, fz0 + CornerOffset * sz + HalfCell);
    for (float t : {0.6f, 0.8f, 1.0f}) AllPoses.push_back(Bezier::GetPoint(p0, p1, p2, t));
  }

  // Only grid cells can be slopes: a run far off the grid (script cells may be anything) costs no walk.
  const auto [lo, hi] = StepsOnGrid(x0, z0, sx, sz, len - 1);
  // Starts one step past the entry cell and stops before the run's last cell, as both of those get
  // their points from a corner or a route end.
  for (long long k = lo; k <= hi; ++k) {
    const int cellX = static_cast<int>(x0 + sx * k);
    const int cellZ = static_cast<int>(z0 + sz * k);
    if (!IsSlope(cellX, cellZ)) continue;
    const float cx = static_cast<float>(cellX) + HalfCell;
    const float cz = static_cast<float>(cellZ) + HalfCell;
    // Other slope cells get a point at their centre. With SlopeAutoData the point goes to a cell
    // edge: walking east onto slope cells 7 and 8, the first gives x = 7.5 - 0.5 = 7.0 and the
    // second 8.5 + 0.5 = 9.0, so the line bends where the slope begins and ends.
    if (TerrainMapData::GetAutoData(cellX, cellZ) != SlopeAutoData) {
      AllPoses.push_back(Lifted(cx, cz));
    } else if (IsSlope(cellX - sx, cellZ - sz)) {
      AllPoses.push_back(Lifted(cx + HalfCell * sx, cz + HalfCell * sz));
    } else {
      AllPoses.push_back(Lifted(cx - HalfCell * sx, cz - HalfCell * sz));
    }
  }
  x += sx * std::max(len - 1, 0LL);
  z += sz * std::max(len - 1, 0LL);

  if (r + 1 == runs.size()) {
    AllPoses.push_back(EndPos);
  } else {
    // Onto the corner cell, then the first half of its curve.
    x += sx;
    z += sz;
    const int nx = Directions::XStep(runs[r + 1].dir);
    const int nz = Directions::ZStep(runs[r + 1].dir);
    const float fx = static_cast<float>(x);
    const float fz = static_cast<float>(z);
    // The curve enters along this run and leaves along the next. Going east and turning north at
    // cell (2, 0), it runs from (2.05, 0.5) by way of (2.5, 0.5) to (2.5, 0.95).
    const Vector3 p0 = Lifted(fx - CornerOffset * sx + HalfCell, fz - CornerOffset * sz + HalfCell);
    const Vector3 p1 = Lifted(fx + HalfCell, fz + HalfCell);
    const Vector3 p2 = Lifted(fx + CornerOffset * nx + HalfCell, fz + CornerOffset * nz + HalfCell);
    for (float t : {0.0f, 0.2f, 0.4f}) AllPoses.push_back(Bezier::GetPoint(p0, p1, p2, t));
  }

  // Made last because the end index is the list size after this run's points. A first run with no
  // slopes before a corner has 1 + 3 points and covers [0, 4); the next starts at 4.
  return std::make_shared<PathLine>(fx0 + HalfCell, fz0 + HalfCell, static_cast<float>(x) + HalfCell,
                                    static_cast<float>(z) + HalfCell, first, static_cast<int>(AllPoses.size()));
}

}  // namespace MarchSimulator
