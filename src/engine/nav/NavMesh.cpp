/*
 * Keeps the global list of live navigation data sets and answers nearest-point, on-mesh and path
 * queries against it. Each added set gets an id, a world offset and its own Detour query, and
 * callers hold just the id. Detour works in the data's own frame, so the offset is subtracted from
 * points on the way in and added on the way out. Lookups filter by agent type and then go through
 * Nearest, and CalculatePath continues from the polygons it finds.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/log/Log.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavWorld.h"

namespace engine {
namespace nav {

// Defined here, where the headers above have made the member types complete; a unique_ptr member
// needs that to destroy what it owns.
LiveData::LiveData() = default;
LiveData::~LiveData() = default;
LiveData::LiveData(LiveData&&) noexcept = default;
LiveData& LiveData::operator=(LiveData&&) noexcept = default;

// Built on first use and never deleted, so it can still be reached while other static objects are
// being destroyed.
World& TheWorld() {
  static World* world = new World();
  return *world;
}

// Null when no entry has the id. The pointer refers into the list, so look it up again after data
// has been added or removed.
LiveData* FindLive(int id) {
  for (LiveData& d : TheWorld().live)
    if (d.id == id) return &d;
  return nullptr;
}

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Takes and returns world points; extents are half sizes of the search box. Returns 0 and leaves
// nearestWorld untouched when nothing is found.
dtPolyRef Nearest(const LiveData& d, const Vector3& world, const float* extents, Vector3& nearestWorld) {
  const Vector3 local = world - d.offset;
  // Must come before the bounds test: comparisons with NaN are false, so a NaN point would pass
  // it.
  if (!Finite(local) || !std::isfinite(extents[0]) || !std::isfinite(extents[1]) || !std::isfinite(extents[2]))
    return 0;
  // A box that misses the data's bounds finds nothing; leaving it out keeps far points out of the mesh's
  // tile arithmetic.
  const NavMeshData::Polygons& p = d.data->polygons();
  // With boundsMax.x = 50 and an extent of 2, a local x of 53 is rejected because 51 > 50. Height
  // is not tested here but left to the query.
  if (local.x + extents[0] < p.boundsMin.x || local.x - extents[0] > p.boundsMax.x ||
      local.z + extents[2] < p.boundsMin.z || local.z - extents[2] > p.boundsMax.z)
    return 0;
  float center[3], nearest[3];
  ToFloats(local, center);
  dtQueryFilter filter;
  dtPolyRef ref = 0;
  // The query also reports success when the box holds no polygon, leaving ref at 0 and nearest
  // unset, so both are checked.
  if (dtStatusFailed(d.query->findNearestPoly(center, extents, &filter, &ref, nearest)) || ref == 0) return 0;
  nearestWorld = FromFloats(nearest) + d.offset;
  return ref;
}

// The returned ref means something only in the mesh of the returned entry. With no match the
// result is null, ref is 0 and nearestWorld keeps its value.
LiveData* NearestLive(const Vector3& world, int agentTypeID, dtPolyRef& ref, Vector3& nearestWorld) {
  const float extents[3] = {NavMesh::kQueryExtentXZ, NavMesh::kQueryExtentY, NavMesh::kQueryExtentXZ};
  LiveData* on = nullptr;
  float bestDistance = 0;
  ref = 0;
  for (LiveData& d : TheWorld().live) {
    if (d.agentTypeID != agentTypeID) continue;
    Vector3 nearest;
    const dtPolyRef r = Nearest(d, world, extents, nearest);
    if (r == 0) continue;
    const float distance = (nearest - world).sqrMagnitude();
    // The null test admits the first candidate, as no squared distance is below the initial 0. On
    // a tie the earlier entry stays.
    if (on == nullptr || distance < bestDistance) {
      on = &d;
      ref = r;
      nearestWorld = nearest;
      bestDistance = distance;
    }
  }
  return on;
}

}  // namespace nav

using nav::FromFloats;
using nav::LiveData;
using nav::Nearest;
using nav::TheWorld;
using nav::ToFloats;
using nav::World;
using nav::kMaxNodes;
using nav::kMaxPathPolys;

// A handle keeps its id when the data is removed through another copy or by RemoveAllNavMeshData,
// so a non-zero id is still looked up in the list.
bool NavMeshDataInstance::valid() const {
  if (id == 0) return false;
  const auto& live = TheWorld().live;
  return std::any_of(live.begin(), live.end(), [this](const LiveData& d) { return d.id == id; });
}

void NavMeshDataInstance::Remove() {
  NavMesh::RemoveNavMeshData(*this);
  id = 0;
}

// The same data may be added repeatedly, each time with its own id, offset and query. Failure
// gives an empty handle.
NavMeshDataInstance NavMesh::AddNavMeshData(std::shared_ptr<NavMeshData> data, const Vector3& position,
                                            int agentTypeID) {
  if (data == nullptr) return {};
  const dtNavMesh* mesh = data->Mesh();
  if (mesh == nullptr) return {};
  std::unique_ptr<dtNavMeshQuery, nav::QueryDeleter> query(dtAllocNavMeshQuery());
  if (query == nullptr || dtStatusFailed(query->init(mesh, kMaxNodes))) {
    Log::Error("Navigation data '" + data->name() + "': the path query could not be set up");
    return {};
  }
  // Reached after the query is ready, so a failure changes neither the list nor the id counter.
  World& world = TheWorld();
  LiveData entry;
  entry.id = world.nextId++;
  entry.agentTypeID = agentTypeID;
  entry.offset = position;
  // The entry shares ownership of the data because its query keeps pointing at the data's mesh.
  entry.data = std::move(data);
  entry.query = std::move(query);
  world.live.push_back(std::move(entry));
  return {world.live.back().id};
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) {
  // Erasing the entry frees its query and drops its share of the data; an unknown id erases
  // nothing.
  std::erase_if(TheWorld().live, [&](const LiveData& d) { return d.id == instance.id; });
}

void NavMesh::RemoveAllNavMeshData() { TheWorld().live.clear(); }

int NavMesh::LiveDataCount() { return static_cast<int>(TheWorld().live.size()); }

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int agentTypeID) {
  hit = {};
  // Written as a negation so that NaN is refused along with negative distances.
  if (!(maxDistance >= 0)) return false;
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  // Serves as both limit and best so far. With maxDistance 1, a point off by (0.9, 0.9, 0) lies in
  // the box but is about 1.27 away and is refused.
  float best = maxDistance;
  for (const LiveData& d : TheWorld().live) {
    if (d.agentTypeID != agentTypeID) continue;
    Vector3 nearest;
    if (Nearest(d, source, extents, nearest) == 0) continue;
    const float distance = (nearest - source).magnitude();
    if (distance <= best) {  // the box holds corners beyond the sphere
      best = distance;
      hit.position = nearest;
      hit.distance = distance;
      hit.hit = true;
    }
  }
  return hit.hit;
}

// Tolerant by the query extents: a position slightly off the surface still counts.
bool NavMesh::IsOnNavMesh(const Vector3& position, int agentTypeID) {
  const float extents[3] = {kQueryExtentXZ, kQueryExtentY, kQueryExtentXZ};
  for (const LiveData& d : TheWorld().live) {
    Vector3 nearest;
    if (d.agentTypeID == agentTypeID && Nearest(d, position, extents, nearest) != 0) return true;
  }
  return false;
}

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, int agentTypeID, NavMeshPath& path) {
  // Cleared first, so each early return leaves an empty path marked PathInvalid.
  path.corners.clear();
  path.status = NavMeshPathStatus::PathInvalid;
  const float extents[3] = {kQueryExtentXZ, kQueryExtentY, kQueryExtentXZ};
  // The start picks the data set: a path never leaves the mesh it starts on.
  dtPolyRef startRef = 0;
  Vector3 start;
  const LiveData* on = nav::NearestLive(from, agentTypeID, startRef, start);
  if (on == nullptr) return false;
  Vector3 end;
  dtPolyRef endRef = Nearest(*on, to, extents, end);
  if (endRef == 0) return false;

  dtQueryFilter filter;
  float startLocal[3], endLocal[3];
  // Both points were already snapped to the mesh by Nearest, which returns world positions, so the
  // offset comes off again.
  ToFloats(start - on->offset, startLocal);
  ToFloats(end - on->offset, endLocal);
  dtPolyRef polys[kMaxPathPolys];
  int polyCount = 0;
  dtStatus status =
      on->query->findPath(startRef, endRef, startLocal, endLocal, &filter, polys, &polyCount, kMaxPathPolys);
  if (dtStatusFailed(status) || polyCount == 0) return false;
  // The second test also catches a corridor cut short by the kMaxPathPolys limit, whose last
  // polygon is not the end's.
  const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[polyCount - 1] != endRef;
  float target[3] = {endLocal[0], endLocal[1], endLocal[2]};
  if (partial) {
    // Walk as far as the corridor goes: to the point of its last polygon nearest the end.
    bool inside = false;
    if (dtStatusFailed(on->query->closestPointOnPoly(polys[polyCount - 1], endLocal, target, &inside))) return false;
  }
  float straight[kMaxPathPolys * 3];
  int cornerCount = 0;
  // Pulls the polygon corridor tight into corner points, three floats each, so corner 2 starts at
  // straight[6]. The flags and polygon refs are optional outputs and not requested.
  if (dtStatusFailed(on->query->findStraightPath(startLocal, target, polys, polyCount, straight, nullptr, nullptr,
                                                 &cornerCount, kMaxPathPolys)) ||
      cornerCount == 0)
    return false;
  path.corners.reserve(static_cast<size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i) path.corners.push_back(FromFloats(&straight[i * 3]) + on->offset);
  // A partial path also returns true; callers must read the status to learn whether it reaches the
  // end.
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

}  // namespace engine
