#pragma once
// The battlefield's flat ground: the map's cells with a margin of 15 cells on every side, each grid point
// one shared white vertex, and a box collider fitted to it for touch rays.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "tower_defence/TDDynamicMesh.h"

class TDGroundMesh : public TDDynamicMesh {
 public:
  static constexpr int kMargin = 15;

  int stride = 0;
  std::vector<engine::Color> colors;
  std::vector<int32_t> triangles;  // the final triangle list

  // Builds the ground of the owning terrain's size.
  void OnInitiated() override;

  static int GetLeftGrid(float x) { return static_cast<int>(x); }
  static int GetTopGrid(float z) { return static_cast<int>(z); }

 private:
  void Build();
  int VertexAt(int x, int z);

  std::unordered_map<int64_t, int> vertexIndex_;
};
