/*
 * Turns a route, given as a flat list of cell coordinates, into a line object in the scene. Draw
 * computes a key, takes the matching Path from the cache or builds it, clones the line template
 * under a common root and gives the Path to the clone's PathDrawer. Drawers of the same route
 * share one Path. CalY and GetCrossPoint are separate helpers that adjust coordinates in place.
 */
#include "march/MapPathUtil.h"

#include <algorithm>

#include "march/MarchSimulator/Directions.h"
#include "resources/BundleManager.h"
#include "world_map/TerrainUtils.h"

using MarchSimulator::Directions;
using MarchSimulator::Path;
using MarchSimulator::PathDrawer;

const std::vector<MapPathUtil::PathMatSetting>& MapPathUtil::Settings() {
  static const std::vector<PathMatSetting> settings{{"patharrow.png", 1.0f}};
  return settings;
}

PathDrawer* MapPathUtil::Draw(std::span<const int> cells, std::span<const int> extras, bool isSelfArmy, bool isSpy) {
  // Retried while missing, so a later bundle can still provide it.
  if (pathLineTemplate_ == nullptr)
    pathLineTemplate_ = BundleManager::Instance().GetAsset<engine::ObjectTemplate>("PathLine.prefab");
  // RouteId reads the first two and last two cells and two extras without checks, so this test has
  // to come before it.
  if (cells.size() < 4 || extras.size() < 2) return nullptr;
  const uint64_t id = RouteId(cells, extras, isSelfArmy, isSpy);
  // The path is built and cached even when the template is missing; only the drawing is skipped.
  std::shared_ptr<Path> path = GetOrCreatePath(id, cells, isSelfArmy, isSpy);
  if (pathLineTemplate_ == nullptr) return nullptr;
  engine::GameObject* object = pathLineTemplate_->Instantiate(PathsRoot()->transform());
  if (object == nullptr) return nullptr;
  object->SetName("Path_" + std::to_string(id));
  auto* drawer = object->GetComponent<PathDrawer>();
  if (drawer == nullptr) {
    // Nothing would ever steer or destroy it.
    engine::Object::Destroy(object);
    return nullptr;
  }
  drawer->SetData(std::move(path));
  return drawer;
}

uint64_t MapPathUtil::RouteId(std::span<const int> cells, std::span<const int> extras, bool isSelfArmy, bool isSpy) {
  const size_t n = cells.size();
  // Signed values in wrap-around arithmetic: the sum is a cache key, overlaps included.
  auto v = [](long long value) { return static_cast<uint64_t>(value); };
  // The fields overlap, so different routes can share a key: extras of 0 and 4 add 16, just as 1
  // and 0 do. Cells between the two ends enter only through the count.
  return (v(static_cast<long long>(n)) << 54) + (v(cells[0]) << 42) + (v(cells[1]) << 30) + (v(cells[n - 2]) << 18) +
         (v(cells[n - 1]) << 6) + (v(extras[0]) << 4) + (v(extras[1]) << 2) + (isSelfArmy ? 2u : 0u) +
         (isSpy ? 1u : 0u);
}

std::shared_ptr<Path> MapPathUtil::GetOrCreatePath(uint64_t id, std::span<const int> cells, bool isSelfArmy,
                                                   bool isSpy) {
  // Since a key is not unique, all entries under it are compared by their full cell list and both
  // flags before one is reused.
  const auto [first, last] = paths_.equal_range(id);
  for (auto it = first; it != last; ++it) {
    const CachedRoute& cached = it->second;
    if (cached.path->IsSelfArmy == isSelfArmy && cached.path->IsSpy == isSpy &&
        std::equal(cached.cells.begin(), cached.cells.end(), cells.begin(), cells.end()))
      return cached.path;
  }
  auto path = std::make_shared<Path>();
  path->SetData(id, cells, isSelfArmy, isSpy);
  // The span does not own its cells, so the cache keeps a copy for later comparisons.
  paths_.emplace(id, CachedRoute{std::vector<int>(cells.begin(), cells.end()), path});
  return path;
}

engine::GameObject* MapPathUtil::PathsRoot() {
  if (engine::GameObject* root = pathsRoot_.get()) return root;
  // An object already named "Paths" is adopted before a new one is made, and the lookup is
  // repeated only once the remembered root is gone.
  engine::GameObject* root = engine::GameObject::Find("Paths");
  if (root == nullptr) root = engine::GameObject::Create("Paths");
  pathsRoot_ = root;
  return root;
}

void MapPathUtil::CalY(engine::Vector3& point) { point.y = TerrainUtils::CalY(point.x, point.z) + Y_SPACE; }

// Moves (x, z) in the given direction to the edge of the rectangle, where north is +z and east is
// +x. The point should start inside: from outside, a diagonal distance can be negative and move it
// backwards. An unknown direction leaves it unchanged.
void MapPathUtil::GetCrossPoint(int minX, int maxX, int minZ, int maxZ, int dir, int& x, int& z) {
  int a = 0;
  switch (dir) {
    case Directions::N:
      z = maxZ;
      break;
    case Directions::E:
      x = maxX;
      break;
    case Directions::S:
      z = minZ;
      break;
    case Directions::W:
      x = minX;
      break;
    case Directions::NE:
      // A diagonal goes equally far on both axes, so the nearer edge decides: from (7, 4) in a
      // rectangle of 0 to 10, min(3, 6) = 3 leads to (10, 7).
      a = std::min(maxX - x, maxZ - z);
      x += a;
      z += a;
      break;
    case Directions::SE:
      a = std::min(maxX - x, z - minZ);
      x += a;
      z -= a;
      break;
    case Directions::SW:
      a = std::min(x - minX, z - minZ);
      x -= a;
      z -= a;
      break;
    case Directions::NW:
      a = std::min(x - minX, maxZ - z);
      x -= a;
      z += a;
      break;
    default:
      break;
  }
}

void MapPathUtil::ResetForTests() {
  // Drops the cache's share only; a drawer that still holds a Path keeps it alive.
  paths_.clear();
  pathLineTemplate_.reset();
  pathsRoot_.Reset();
}
