#pragma once
// A navigation surface: holds baked data for one agent type and keeps it live while enabled. The data can be
// swapped at run time (RemoveData, SetNavMeshData, AddData).
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshData;

class NavMeshSurface : public Behaviour {
 public:
  NavMeshSurface() = default;
  ~NavMeshSurface() override;

  int agentTypeID() const { return agentTypeID_; }
  // Takes effect at the next AddData.
  void SetAgentTypeID(int id) { agentTypeID_ = id; }
  const std::shared_ptr<NavMeshData>& navMeshData() const { return data_; }
  // Only stores it: the live data changes at RemoveData / AddData.
  void SetNavMeshData(std::shared_ptr<NavMeshData> data) { data_ = std::move(data); }

  // Makes the data live at the surface's position; nothing when it is live already or there is none.
  void AddData();
  void RemoveData();
  bool isLive() const { return instance_.valid(); }

  void OnEnable() override;
  void OnDisable() override;
  // "agentTypeID", "navMeshData" (an asset reference).
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  int agentTypeID_ = 0;
  std::shared_ptr<NavMeshData> data_;
  NavMeshDataInstance instance_;
};

}  // namespace engine
