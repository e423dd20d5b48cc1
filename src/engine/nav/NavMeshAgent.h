#pragma once
// A navigation agent: walks its object over the live navigation data of its agent type towards a
// destination. The enabled agents standing on one data set form a crowd that steps once a frame, with the
// frame's scaled time (so not while the game is paused): each agent follows its path at up to `speed`,
// steers round the others by its `radius`, and turns towards its heading at `angularSpeed` degrees a
// second. Of two agents the one with the higher `avoidancePriority` number gives way: the other leaves it
// out of its own avoidance and is not pushed by it. The crowd looks for a path asked for from the agent's
// next step on (pending until it has one; a short path arrives in that step). Moving the object by hand puts
// the agent down where it was moved to.
#include <cstdint>
#include <limits>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavCrowd;

class NavMeshAgent : public Behaviour {
 public:
  // Caps on what the settings accept; a value outside them (or not finite) is refused with a warning and
  // changes nothing.
  static constexpr float kMaxSpeed = 1000.0f;
  static constexpr float kMaxRadius = 10.0f;

  float speed() const { return speed_; }
  void SetSpeed(float v);
  float angularSpeed() const { return angularSpeed_; }
  void SetAngularSpeed(float v);
  float radius() const { return radius_; }
  void SetRadius(float v);
  int avoidancePriority() const { return avoidancePriority_; }
  void SetAvoidancePriority(int v);
  int agentTypeID() const { return agentTypeID_; }
  // The agent moves to the data of the new type at its next step, carrying its destination over.
  void SetAgentTypeID(int id);

  const Vector3& destination() const { return destination_; }
  // Asks for a path to the point, looked for from the agent's next step on.
  bool SetDestination(const Vector3& target);
  // Forgets the path and any pending request, and stands still.
  void ResetPath();

  bool pathPending() const { return wantsPath_ || awaitingPath_; }
  bool hasPath() const { return hasPath_; }
  // Invalid while there is no path.
  NavMeshPathStatus pathStatus() const { return hasPath_ ? path_.status : NavMeshPathStatus::PathInvalid; }
  // Corners still ahead, the agent's own position first.
  const NavMeshPath& path() const { return path_; }
  // Along the corners still ahead; infinity while a path is pending, 0 without a path.
  float remainingDistance() const;

  void OnEnable() override;
  void OnDisable() override;
  ~NavMeshAgent() override;
  // "speed", "angularSpeed", "radius", "avoidancePriority", "agentTypeID".
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  friend class NavCrowd;
  friend struct NavAgentStep;

  // Out of its crowd; the path goes with it.
  void Leave();
  // The crowd went away with its data.
  void LoseCrowd();
  void DropPath();
  // Before the crowds step: joins (or rejoins) a crowd, hands over settings and a new destination.
  void BeforeStep();
  // After they stepped: follows the crowd's position and reads the path back.
  void AfterStep(float dt);

  float speed_ = 3.5f;
  float angularSpeed_ = 120.0f;
  float radius_ = 0.5f;
  int avoidancePriority_ = 50;
  int agentTypeID_ = 0;
  Vector3 destination_;
  NavMeshPath path_;
  bool wantsPath_ = false;     // asked for and not yet handed to the crowd
  bool awaitingPath_ = false;  // handed over, the crowd is still looking
  bool hasPath_ = false;
  bool arrived_ = false;
  bool settingsChanged_ = false;
  bool waitingForSlot_ = false;

  int crowdData_ = 0;  // id of the live data whose crowd holds the agent; 0 for none
  int slot_ = -1;
  uint64_t targetPoly_ = 0;
  Vector3 placedAt_;  // where the crowd last put the object, to see it moved by hand
};

}  // namespace engine
