#pragma once
// Small baked navigation data for tests: axis-aligned walkable rectangles at height 0, given in whole
// cells of one world unit, with neighbour links wherever two rectangles share a full edge.
#include <array>
#include <memory>
#include <vector>

#include "engine/nav/NavMeshData.h"

namespace vtest {

struct NavRect {
  int x0, z0, x1, z1;
};

inline std::shared_ptr<engine::NavMeshData> MakeNavData(const std::vector<NavRect>& rects) {
  using engine::NavMeshData;
  NavMeshData::Polygons p;
  p.cellSize = 1.0f;
  p.cellHeight = 1.0f;
  p.vertsPerPolygon = 4;
  p.agentRadius = 0.0f;
  int maxX = 0, maxZ = 0;
  auto vertex = [&](int x, int z) {
    for (size_t i = 0; i < p.vertices.size(); i += 3)
      if (p.vertices[i] == x && p.vertices[i + 2] == z) return static_cast<uint16_t>(i / 3);
    p.vertices.insert(p.vertices.end(), {static_cast<uint16_t>(x), 0, static_cast<uint16_t>(z)});
    return static_cast<uint16_t>(p.vertices.size() / 3 - 1);
  };
  std::vector<std::array<uint16_t, 4>> polys;
  for (const NavRect& r : rects) {
    // Clockwise seen from above, as the path finder expects.
    polys.push_back({vertex(r.x0, r.z0), vertex(r.x0, r.z1), vertex(r.x1, r.z1), vertex(r.x1, r.z0)});
    maxX = std::max(maxX, r.x1);
    maxZ = std::max(maxZ, r.z1);
  }
  for (size_t i = 0; i < polys.size(); ++i) {
    for (int e = 0; e < 4; ++e) p.polygons.push_back(polys[i][e]);
    for (int e = 0; e < 4; ++e) {
      uint16_t a = polys[i][e], b = polys[i][(e + 1) % 4], neighbour = NavMeshData::kNone;
      for (size_t j = 0; j < polys.size(); ++j)
        for (int f = 0; j != i && f < 4; ++f)
          if (polys[j][f] == b && polys[j][(f + 1) % 4] == a) neighbour = static_cast<uint16_t>(j);
      p.polygons.push_back(neighbour);
    }
    p.flags.push_back(1);
    p.areas.push_back(0);
  }
  p.boundsMin = engine::Vector3(0, 0, 0);
  p.boundsMax = engine::Vector3(static_cast<float>(maxX), 1.0f, static_cast<float>(maxZ));
  return std::make_shared<NavMeshData>(std::move(p));
}

}  // namespace vtest
