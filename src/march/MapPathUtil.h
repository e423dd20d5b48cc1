#pragma once
// The scripts' entry for drawing march routes: turns a list of grid cells into a cached route model and
// makes one drawer object ("Path_" + route ID, under "Paths") per call. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "march/MarchSimulator/Path.h"
#include "march/MarchSimulator/PathDrawer.h"

class MapPathUtil {
 public:
  struct PathMatSetting {
    std::string textureName;
    float xFactor;
  };

  // Lift of the route's inner points above the ground.
  static constexpr float Y_SPACE = 0.01f;
  static const std::vector<PathMatSetting>& Settings();

  // `cells`: x, z pairs from the start cell to the end cell; `extras`: at least two integers that enter the
  // route ID. None when cells hold fewer than 4 integers, extras fewer than 2, or the drawer template
  // "PathLine.prefab" is missing; an instance of a template without a MarchSimulator.PathDrawer is destroyed.
  static MarchSimulator::PathDrawer* Draw(std::span<const int> cells, std::span<const int> extras, bool isSelfArmy,
                                          bool isSpy);
  // The cache key of a route: a sum of shifted values (not a reversible packing), modulo 2^64. Routes whose
  // keys collide are told apart by their cells and flags.
  static uint64_t RouteId(std::span<const int> cells, std::span<const int> extras, bool isSelfArmy, bool isSpy);
  static std::shared_ptr<MarchSimulator::Path> GetOrCreatePath(uint64_t id, std::span<const int> cells, bool isSelfArmy,
                                                               bool isSpy);
  // The object "Paths" that holds every drawer, made when missing.
  static engine::GameObject* PathsRoot();

  // point.y = the tile-map height there + Y_SPACE.
  static void CalY(engine::Vector3& point);
  static float GetXFactor(float width) { return Settings().front().xFactor / width; }
  // Moves an integer point inside the rectangle along `dir` to its border.
  static void GetCrossPoint(int minX, int maxX, int minZ, int maxZ, int dir, int& x, int& z);

  // One cached route with the cells it was built from: different routes can share an ID.
  struct CachedRoute {
    std::vector<int> cells;
    std::shared_ptr<MarchSimulator::Path> path;
  };
  // The cached routes (kept for the program's life), by route ID.
  static const std::unordered_multimap<uint64_t, CachedRoute>& Paths() { return paths_; }
  // Forgets the cache, the template and the root (tests only).
  static void ResetForTests();

 private:
  static inline std::unordered_multimap<uint64_t, CachedRoute> paths_;
  static inline std::shared_ptr<engine::ObjectTemplate> pathLineTemplate_;
  static inline engine::Ref<engine::GameObject> pathsRoot_;
};
