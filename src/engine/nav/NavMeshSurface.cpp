/*
 * Ties one live data instance to the surface's enabled state, with the destructor as a last
 * removal.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshData.h"

namespace engine {

NavMeshSurface::~NavMeshSurface() { instance_.Remove(); }

void NavMeshSurface::AddData() {
  if (instance_.valid() || data_ == nullptr) return;
  // Position and agent type are read at this moment; later changes need RemoveData and AddData.
  instance_ = NavMesh::AddNavMeshData(data_, transform()->position(), agentTypeID_);
}

void NavMeshSurface::RemoveData() { instance_.Remove(); }

void NavMeshSurface::OnEnable() { AddData(); }

void NavMeshSurface::OnDisable() { RemoveData(); }

void NavMeshSurface::ReadSavedFields(const SavedFields& fields) {
  agentTypeID_ = fields.GetInt("agentTypeID", agentTypeID_);
  // Without the field, data set earlier stays.
  if (fields.Has("navMeshData")) data_ = fields.GetAsset<NavMeshData>("navMeshData");
}

}  // namespace engine
