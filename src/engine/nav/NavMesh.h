#pragma once
// The navigation world: the baked data sets that surfaces made live, each for one agent type, and the
// queries agents and scripts make on them (nearest point, paths). Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class NavMeshData;

enum class NavMeshPathStatus : int32_t { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

struct NavMeshHit {
  Vector3 position;
  float distance = 0.0f;
  bool hit = false;
};

// A computed path: its corners from start to end (the start first) and whether it reaches the end.
struct NavMeshPath {
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() { corners.clear(); }
};

// Handle of one live data set; id 0 is none.
struct NavMeshDataInstance {
  int id = 0;
  bool valid() const;
  void Remove();
};

class NavMesh {
 public:
  // Half extents of the box searched round a path's start and end for the mesh.
  static constexpr float kQueryExtentXZ = 2.0f;
  static constexpr float kQueryExtentY = 4.0f;

  // Makes the data live for that agent type, placed at `position`; an invalid instance when the data
  // cannot make a mesh.
  static NavMeshDataInstance AddNavMeshData(std::shared_ptr<NavMeshData> data, const Vector3& position,
                                            int agentTypeID);
  static void RemoveNavMeshData(NavMeshDataInstance instance);
  static void RemoveAllNavMeshData();
  static int LiveDataCount();

  // The nearest point on the meshes of that agent type within `maxDistance` of `source`.
  static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int agentTypeID);
  // A path over the mesh the start lies on; false (status invalid) when the start or the end is off it.
  static bool CalculatePath(const Vector3& from, const Vector3& to, int agentTypeID, NavMeshPath& path);
  // True when a mesh of that agent type lies within the query box round the point.
  static bool IsOnNavMesh(const Vector3& position, int agentTypeID);
};

}  // namespace engine
