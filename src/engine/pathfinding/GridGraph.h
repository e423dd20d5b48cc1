#pragma once
// A grid of unit cells on the ground plane searched with A*: cell (x, z) covers [x, x + 1] x [z, z + 1],
// eight neighbours (a diagonal step needs both cells beside it free, so no corner is cut), straight steps
// cost 1 and diagonal ones sqrt 2. The owner says which cells can be walked (false outside its map) and,
// optionally, the ground height. The found cell path is pulled straight wherever the cells between two
// turns are all free, so a way across open ground is a single segment.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class GridGraph {
 public:
  using Walkable = std::function<bool(int x, int z)>;
  using Height = std::function<float(float x, float z)>;

  // Cells a search may take out of the open list before it gives up: bounds the time and memory one
  // search can cost on a large map with no way through.
  static constexpr size_t kMaxExpanded = size_t{1} << 17;
  // Coordinates beyond this many cells from the origin are not searched.
  static constexpr float kMaxCoordinate = 1 << 24;

  explicit GridGraph(Walkable walkable, Height height = {});

  // The points from `from` to `to` (both kept as given; the turns in between at cell centres, at the ground
  // height when the graph knows it). False, points untouched, when the end cell cannot be walked, no way
  // leads there within kMaxExpanded cells, or a coordinate is not a finite number within range.
  bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& points) const;

  // Whether every cell the straight line between the two cell centres crosses can be walked; where the line
  // runs exactly through a corner both cells beside it must be free.
  bool LineOfSight(int x0, int z0, int x1, int z1) const;

 private:
  bool Free(int x, int z) const { return walkable_ && walkable_(x, z); }

  Walkable walkable_;
  Height height_;
};

}  // namespace engine
