#pragma once
// The route model of one march: its end points, the polyline of the route and its straight lines. An own
// march follows the grid cells in direction runs with rounded corners and points on slope tiles; another
// army's march is two straight lines and a spy's one. Built once per route ID and kept.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/Vector3.h"
#include "march/MarchSimulator/PathLine.h"

namespace MarchSimulator {

class Path {
 public:
  // Route-building constants.
  static constexpr float CornerOffset = 0.45f;
  static constexpr float HalfCell = 0.5f;
  static constexpr int SlopeTerrainType = 3;
  static constexpr uint32_t SlopeAutoData = 3;
  static constexpr float CurveStep = 0.2f;

  uint64_t ID = 0;
  engine::Vector3 StartPos;
  engine::Vector3 EndPos;
  std::vector<engine::Vector3> AllPoses;
  std::vector<std::shared_ptr<PathLine>> Lines;
  bool IsSelfArmy = false;
  bool IsSpy = false;

  bool IsEmpty() const { return Lines.empty(); }

  // `cells` holds x, z pairs from the start cell to the end cell; fewer than 4 integers do nothing.
  void SetData(uint64_t id, std::span<const int> cells, bool isSelfArmy, bool isSpy);
  void SetEnds(std::span<const int> cells);
  // `count` straight lines from StartPos to EndPos, separate objects so each inner end can move.
  void BuildDirectLines(int count);
  void BuildGridPath(std::span<const int> cells);

 private:
  struct Run {
    int dir;
    long long blocks;  // joined steps of script cells may pass the int range
  };
  std::shared_ptr<PathLine> BuildRunLine(const std::vector<Run>& runs, size_t r, long long& x, long long& z);
};

}  // namespace MarchSimulator
