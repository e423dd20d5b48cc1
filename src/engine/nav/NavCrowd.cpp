#include "engine/nav/NavCrowd.h"

#include <DetourCommon.h>

#include <cmath>

#include "engine/log/Log.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {
namespace {

struct Neighbour {
  int slot;
  float distSqr;
};

}  // namespace

std::unique_ptr<NavCrowd> NavCrowd::Create(const dtNavMesh* mesh, const std::string& name) {
  std::unique_ptr<NavCrowd> crowd(new NavCrowd());
  crowd->crowd_ = dtAllocCrowd();
  // The crowd only reads the mesh; its interface just does not say so.
  if (crowd->crowd_ == nullptr ||
      !crowd->crowd_->init(kMaxAgents, kLayoutRadius, const_cast<dtNavMesh*>(mesh))) {
    Log::Error("Navigation data '" + name + "': the agents' crowd could not be set up");
    return nullptr;
  }
  crowd->members_.resize(kMaxAgents);
  crowd->active_.reserve(kMaxAgents);
  return crowd;
}

NavCrowd::~NavCrowd() {
  for (Member& m : members_) {
    if (!m.active) continue;
    m.active = false;
    if (NavMeshAgent* agent = m.agent.get()) agent->LoseCrowd();
  }
  dtFreeCrowd(crowd_);
}

int NavCrowd::Add(NavMeshAgent* agent, const float* pos, const dtCrowdAgentParams& params, int priority) {
  const int slot = crowd_->addAgent(pos, &params);
  if (slot < 0 || slot >= kMaxAgents) return -1;
  Member& m = members_[static_cast<size_t>(slot)];
  m.agent = agent;
  m.priority = priority;
  m.active = true;
  m.givesWay = true;
  return slot;
}

void NavCrowd::Remove(int slot) {
  if (slot < 0 || slot >= kMaxAgents || !members_[static_cast<size_t>(slot)].active) return;
  crowd_->removeAgent(slot);
  members_[static_cast<size_t>(slot)] = Member{};
}

void NavCrowd::SetParams(int slot, const dtCrowdAgentParams& params, int priority) {
  crowd_->updateAgentParameters(slot, &params);
  members_[static_cast<size_t>(slot)].priority = priority;
}

bool NavCrowd::RequestTarget(int slot, dtPolyRef ref, const float* pos) {
  return crowd_->requestMoveTarget(slot, ref, pos);
}

void NavCrowd::ResetTarget(int slot) {
  crowd_->resetMoveTarget(slot);
  Halt(slot);
}

void NavCrowd::Halt(int slot) {
  dtCrowdAgent* a = crowd_->getEditableAgent(slot);
  dtVset(a->vel, 0, 0, 0);
  dtVset(a->nvel, 0, 0, 0);
  dtVset(a->dvel, 0, 0, 0);
}

void NavCrowd::Arrive(int slot, const float* pos, dtNavMeshQuery* query) {
  dtCrowdAgent* a = crowd_->getEditableAgent(slot);
  a->corridor.movePosition(pos, query, crowd_->getFilter(a->params.queryFilterType));
  dtVcopy(a->npos, a->corridor.getPos());
  ResetTarget(slot);
}

const dtCrowdAgent& NavCrowd::Agent(int slot) const { return *crowd_->getAgent(slot); }

int NavCrowd::memberCount() const {
  int n = 0;
  for (const Member& m : members_) n += m.active ? 1 : 0;
  return n;
}

void NavCrowd::ApplyPriorities() {
  // The crowd steers each agent round its nearest few neighbours and has no notion of importance, so an
  // agent whose neighbours are all less important than itself walks its line this step and leaves the
  // giving way to them. The neighbours are chosen as the crowd chooses them. One with nobody near walks
  // its path as it is: the velocity sampling of the avoidance would only cost it some speed.
  active_.clear();
  for (int i = 0; i < kMaxAgents; ++i)
    if (members_[static_cast<size_t>(i)].active) active_.push_back(i);
  for (const int i : active_) {
    Member& m = members_[static_cast<size_t>(i)];
    const dtCrowdAgent& a = *crowd_->getAgent(i);
    Neighbour near[DT_CROWDAGENT_MAX_NEIGHBOURS];
    int count = 0;
    const float range = a.params.collisionQueryRange;
    for (const int j : active_) {
      if (j == i) continue;
      const dtCrowdAgent& b = *crowd_->getAgent(j);
      if (std::fabs(a.npos[1] - b.npos[1]) >= (a.params.height + b.params.height) / 2.0f) continue;
      const float distSqr = dtVdist2DSqr(a.npos, b.npos);
      if (distSqr > range * range) continue;
      // Keep the nearest few, nearest first.
      int at = count;
      while (at > 0 && near[at - 1].distSqr > distSqr) --at;
      if (at >= DT_CROWDAGENT_MAX_NEIGHBOURS) continue;
      if (count < DT_CROWDAGENT_MAX_NEIGHBOURS) ++count;
      for (int k = count - 1; k > at; --k) near[k] = near[k - 1];
      near[at] = {j, distSqr};
    }
    bool givesWay = false;
    for (int k = 0; k < count && !givesWay; ++k)
      givesWay = members_[static_cast<size_t>(near[k].slot)].priority <= m.priority;
    m.givesWay = givesWay;
    dtVcopy(m.before, a.npos);
    const unsigned char avoidance = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    const unsigned char flags = givesWay ? static_cast<unsigned char>(a.params.updateFlags | avoidance)
                                         : static_cast<unsigned char>(a.params.updateFlags & ~avoidance);
    if (flags != a.params.updateFlags) {
      dtCrowdAgentParams params = a.params;
      params.updateFlags = flags;
      crowd_->updateAgentParameters(i, &params);
    }
  }
}

void NavCrowd::Step(float dt, dtNavMeshQuery* query) {
  for (int i = 0; i < kMaxAgents; ++i) {
    // An agent that went without leaving must not hold its slot.
    if (members_[static_cast<size_t>(i)].active && !members_[static_cast<size_t>(i)].agent) Remove(i);
  }
  ApplyPriorities();
  crowd_->update(dt, nullptr);
  // The crowd also pushes overlapping agents apart, each by half; one that gives no way keeps its own
  // course and the other takes the whole push over the following steps.
  for (const int i : active_) {
    const Member& m = members_[static_cast<size_t>(i)];
    if (!m.active || m.givesWay) continue;
    dtCrowdAgent* a = crowd_->getEditableAgent(i);
    float own[3];
    dtVmad(own, m.before, a->vel, dt);
    if (dtVdistSqr(own, a->npos) < 1e-12f) continue;
    a->corridor.movePosition(own, query, crowd_->getFilter(a->params.queryFilterType));
    dtVcopy(a->npos, a->corridor.getPos());
  }
}

}  // namespace engine
