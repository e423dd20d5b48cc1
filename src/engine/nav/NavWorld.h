#pragma once
// Inside the navigation layer only: the live data sets the queries and the crowds share.
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/nav/NavMeshData.h"

namespace engine {

class NavCrowd;

namespace nav {

constexpr int kMaxNodes = 4096;
constexpr int kMaxPathPolys = 512;

struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

struct LiveData {
  LiveData();
  ~LiveData();
  LiveData(LiveData&&) noexcept;
  LiveData& operator=(LiveData&&) noexcept;

  int id = 0;
  int agentTypeID = 0;
  Vector3 offset;
  std::shared_ptr<NavMeshData> data;  // keeps the mesh the query and the crowd read alive
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  // Made when the first agent joins; gone with the data, which takes its agents' paths with it.
  std::unique_ptr<NavCrowd> crowd;
  bool crowdFailed = false;  // tried once and logged
};

struct World {
  std::vector<LiveData> live;
  int nextId = 1;
};

World& TheWorld();
LiveData* FindLive(int id);

inline void ToFloats(const Vector3& v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
inline Vector3 FromFloats(const float* f) { return Vector3(f[0], f[1], f[2]); }

// The nearest polygon of one data set round a world point; 0 when none lies in the box or the point or box
// is not finite.
dtPolyRef Nearest(const LiveData& d, const Vector3& world, const float* extents, Vector3& nearestWorld);

// The data set of that agent type whose mesh lies nearest the point within the path query box; null when
// none does. `ref` and `nearestWorld` name the point found.
LiveData* NearestLive(const Vector3& world, int agentTypeID, dtPolyRef& ref, Vector3& nearestWorld);

}  // namespace nav
}  // namespace engine
