/*
 * Searches unit cells with A* and turns the chain of cells into a short list of world points.
 * FindPath maps both ends to cells, expands from the start with a node table and a heap, follows
 * the parents back from the goal, then uses LineOfSight to drop the turns a straight segment can
 * skip. No search state is kept between calls, and the walkable callback is asked anew for each
 * cell test.
 */
#include "engine/pathfinding/GridGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <queue>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

constexpr float kDiagonal = 1.41421356f;

// Packs x into the high and z into the low 32 bits. The cast to uint32_t keeps a negative z from
// spreading its sign over x: Key(1, -1) is 0x1FFFFFFFF, from which KeyX gives 1 and KeyZ gives -1.
int64_t Key(int x, int z) { return (static_cast<int64_t>(x) << 32) | static_cast<uint32_t>(z); }
int KeyX(int64_t key) { return static_cast<int>(key >> 32); }
int KeyZ(int64_t key) { return static_cast<int>(static_cast<uint32_t>(key)); }

// The octile distance: exact on an empty grid, so the search stays optimal.
float Estimate(int x, int z, int tx, int tz) {
  const float dx = static_cast<float>(std::abs(x - tx));
  const float dz = static_cast<float>(std::abs(z - tz));
  return std::max(dx, dz) + (kDiagonal - 1.0f) * std::min(dx, dz);
}

bool CellOf(float v, int& cell) {
  // Tested before the cast, as converting NaN or a huge float to int is undefined. The floor puts
  // -0.5 in cell -1, not in cell 0.
  if (!std::isfinite(v) || std::fabs(v) > GridGraph::kMaxCoordinate) return false;
  cell = static_cast<int>(std::floor(v));
  return true;
}

struct Node {
  float g = 0;
  int64_t parent = 0;
  bool closed = false;
};

struct Open {
  float f;
  float g;
  int64_t key;
  // The smallest f first; on a tie the one further along.
  bool operator<(const Open& o) const { return f != o.f ? f > o.f : g < o.g; }
};

}  // namespace

GridGraph::GridGraph(Walkable walkable, Height height) : walkable_(std::move(walkable)), height_(std::move(height)) {}

// The cell the line starts from is not tested, so FindPath can draw a line from a blocked start.
bool GridGraph::LineOfSight(int x0, int z0, int x1, int z1) const {
  // Walks every cell the segment between the two centres touches, in order.
  const int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0);
  const int64_t dz = std::llabs(static_cast<int64_t>(z1) - z0);
  const int sx = x1 > x0 ? 1 : -1;
  const int sz = z1 > z0 ? 1 : -1;
  int x = x0, z = z0;
  // The sign tells which cell border the segment meets next: x when positive, z when negative,
  // both at once when zero. From (0, 0) to (2, 1) it starts at 1 and the walk visits (1, 0), (1,
  // 1) and (2, 1).
  int64_t error = dx - dz;
  for (int64_t n = dx + dz; n > 0; --n) {
    if (error > 0) {
      x += sx;
      error -= 2 * dz;
    } else if (error < 0) {
      z += sz;
      error += 2 * dx;
    } else {
      // Exactly through a corner: squeezing between two blocked cells is not a way.
      if (!Free(x + sx, z) || !Free(x, z + sz)) return false;
      x += sx;
      z += sz;
      error += 2 * (dx - dz);
      // A corner step moves along both axes and so uses up two of the dx + dz steps.
      --n;
    }
    if (!Free(x, z)) return false;
  }
  return true;
}

bool GridGraph::FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& points) const {
  int sx = 0, sz = 0, tx = 0, tz = 0;
  if (!CellOf(from.x, sx) || !CellOf(from.z, sz) || !CellOf(to.x, tx) || !CellOf(to.z, tz)) return false;
  if (!Free(tx, tz)) return false;

  // A* from the start cell; the start may itself be blocked (a figure standing at an obstacle's edge).
  std::unordered_map<int64_t, Node> nodes;
  std::priority_queue<Open> open;
  const int64_t start = Key(sx, sz);
  const int64_t goal = Key(tx, tz);
  // The start is its own parent; the walk back stops on its key.
  nodes[start] = Node{0, start, false};
  open.push({Estimate(sx, sz, tx, tz), 0, start});
  size_t expanded = 0;
  bool found = false;
  while (!open.empty()) {
    const Open top = open.top();
    open.pop();
    Node& node = nodes[top.key];
    if (node.closed || top.g > node.g) continue;  // an outdated entry
    node.closed = true;
    if (top.key == goal) {
      found = true;
      break;
    }
    // Counted after the goal test, so taking out the goal itself never exceeds the limit.
    if (++expanded > kMaxExpanded) return false;
    const int x = KeyX(top.key);
    const int z = KeyZ(top.key);
    for (int ddx = -1; ddx <= 1; ++ddx) {
      for (int ddz = -1; ddz <= 1; ++ddz) {
        if (ddx == 0 && ddz == 0) continue;
        const int nx = x + ddx;
        const int nz = z + ddz;
        if (!Free(nx, nz)) continue;
        const bool diagonal = ddx != 0 && ddz != 0;
        if (diagonal && (!Free(x + ddx, z) || !Free(x, z + ddz))) continue;
        const float g = top.g + (diagonal ? kDiagonal : 1.0f);
        const int64_t key = Key(nx, nz);
        auto [it, fresh] = nodes.try_emplace(key, Node{g, top.key, false});
        if (!fresh) {
          if (it->second.closed || g >= it->second.g) continue;
          it->second.g = g;
          it->second.parent = top.key;
        }
        // The heap cannot change an entry in place, so a cheaper way adds a second one and the
        // older is dropped when it comes out.
        open.push({g + Estimate(nx, nz, tx, tz), g, key});
      }
    }
  }
  if (!found) return false;

  std::vector<int64_t> cells;
  for (int64_t key = goal;; key = nodes[key].parent) {
    cells.push_back(key);
    if (key == start) break;
  }
  std::reverse(cells.begin(), cells.end());

  // Keep only the turns a straight line cannot skip.
  std::vector<int64_t> turns{cells.front()};
  // A cell becomes a turn when the last turn cannot see the cell after it. The goal cell is never
  // added, since `to` itself ends the path.
  for (size_t i = 2; i < cells.size(); ++i) {
    const int64_t anchor = turns.back();
    if (!LineOfSight(KeyX(anchor), KeyZ(anchor), KeyX(cells[i]), KeyZ(cells[i]))) turns.push_back(cells[i - 1]);
  }

  std::vector<Vector3> out;
  out.reserve(turns.size() + 1);
  out.push_back(from);
  for (size_t i = 1; i < turns.size(); ++i) {
    const float x = static_cast<float>(KeyX(turns[i])) + 0.5f;
    const float z = static_cast<float>(KeyZ(turns[i])) + 0.5f;
    // Without a height callback, y rises by the turn's index, not by distance: two turns in
    // between make turns.size() 3 and lie at 1/3 and 2/3.
    const float t = static_cast<float>(i) / static_cast<float>(turns.size());
    const float y = height_ ? height_(x, z) : from.y + (to.y - from.y) * t;
    out.emplace_back(x, y, z);
  }
  out.push_back(to);
  points = std::move(out);
  return true;
}

}  // namespace engine
