#pragma once
// A navigation agent: walks its object over the live navigation data of its agent type towards a
// destination. A path asked for is computed in the agent's next frame (pending until then); the agent then
// moves along the path's corners at `speed` and turns towards its heading at `angularSpeed` degrees a
// second. Avoidance between agents is not simulated: the radius and priority are kept for the scripts.
#include <limits>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshAgent : public Behaviour {
 public:
  float speed() const { return speed_; }
  void SetSpeed(float v) { speed_ = v; }
  float angularSpeed() const { return angularSpeed_; }
  void SetAngularSpeed(float v) { angularSpeed_ = v; }
  float radius() const { return radius_; }
  void SetRadius(float v) { radius_ = v; }
  int avoidancePriority() const { return avoidancePriority_; }
  void SetAvoidancePriority(int v) { avoidancePriority_ = v; }
  int agentTypeID() const { return agentTypeID_; }
  void SetAgentTypeID(int id) { agentTypeID_ = id; }

  const Vector3& destination() const { return destination_; }
  // Asks for a path to the point; it is computed in the agent's next frame.
  bool SetDestination(const Vector3& target);
  // Forgets the path and any pending request.
  void ResetPath();

  bool pathPending() const { return pending_; }
  bool hasPath() const { return hasPath_; }
  // Invalid while there is no path.
  NavMeshPathStatus pathStatus() const { return hasPath_ ? path_.status : NavMeshPathStatus::PathInvalid; }
  // Corners still ahead, the agent's own position first.
  const NavMeshPath& path() const { return path_; }
  // Along the corners still ahead; infinity while a path is pending, 0 without a path.
  float remainingDistance() const;

  // Computes a pending path, then walks.
  void Update() override;
  // "speed", "angularSpeed", "radius", "avoidancePriority", "agentTypeID".
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  void Walk(float dt);

  float speed_ = 3.5f;
  float angularSpeed_ = 120.0f;
  float radius_ = 0.5f;
  int avoidancePriority_ = 50;
  int agentTypeID_ = 0;
  Vector3 destination_;
  NavMeshPath path_;
  bool pending_ = false;
  bool hasPath_ = false;
};

}  // namespace engine
