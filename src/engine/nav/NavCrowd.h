#pragma once
// The agents standing on one live data set, steered together by the path finder's crowd: each follows its
// own path and steers round the others, and of two agents the less important one gives way. Positions are
// in the data's own frame. Main thread only.
#include <DetourCrowd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class NavMeshAgent;

class NavCrowd {
 public:
  // Slots of one crowd; an agent beyond them waits until one is freed.
  static constexpr int kMaxAgents = 128;
  // The radius the crowd's neighbour grid and placement boxes are laid out for; larger agents still work.
  static constexpr float kLayoutRadius = 2.0f;
  // What every agent does unless its neighbours turn the avoidance off for a step. Agents head straight for
  // their next corner (no swinging wide before a turn), so they walk their path's corners.
  static constexpr unsigned char kSteering =
      DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

  // Null (logged) when the crowd cannot be set up on the mesh.
  static std::unique_ptr<NavCrowd> Create(const dtNavMesh* mesh, const std::string& name);
  // The members lose their place, and with it their paths.
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // The slot taken at `pos` (a point on the mesh); -1 when every slot is in use.
  int Add(NavMeshAgent* agent, const float* pos, const dtCrowdAgentParams& params, int priority);
  void Remove(int slot);
  void SetParams(int slot, const dtCrowdAgentParams& params, int priority);
  bool RequestTarget(int slot, dtPolyRef ref, const float* pos);
  // Forgets the target and stands still.
  void ResetTarget(int slot);
  // Drops the agent's speed at once (acceleration would take a while).
  void Halt(int slot);
  // Moves the agent over the mesh to `pos`, then stands still without a target.
  void Arrive(int slot, const float* pos, dtNavMeshQuery* query);
  // One step of dt seconds for every member; `query` runs on the same mesh.
  void Step(float dt, dtNavMeshQuery* query);

  const dtCrowdAgent& Agent(int slot) const;
  int memberCount() const;

 private:
  struct Member {
    Ref<NavMeshAgent> agent;
    int priority = 0;
    bool active = false;
    bool givesWay = true;  // false for a step without an equal or more important neighbour
    float before[3] = {};  // position before the step, for one that gives no way
  };

  NavCrowd() = default;
  // Decides for each member whether it steers round its neighbours this step.
  void ApplyPriorities();

  dtCrowd* crowd_ = nullptr;
  std::vector<Member> members_;  // by slot
  std::vector<int> active_;      // slots in use this step
};

}  // namespace engine
