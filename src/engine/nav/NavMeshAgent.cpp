/*
 * Moves each enabled agent through one crowd step a frame and mirrors the result onto its object.
 * The hook at the start of the frame runs three passes in fixed order: agents hand their settings
 * and destinations to their crowds, the crowds step, then agents copy back position, heading and
 * corners. Setters and requests therefore only store values and raise flags, which the next first
 * pass picks up. An agent knows its crowd by the id of the live data plus a slot number, and looks
 * the id up again on each use, because the data may be gone.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SavedFields.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavWorld.h"

namespace engine {
namespace {

constexpr float kAccelerationPerSpeed = 8.0f;  // full speed in an eighth of a second
// The crowd slows an agent over twice its radius before the end, so it needs one above zero.
constexpr float kMinCrowdRadius = 0.05f;
// An agent closer than this to its end, or than one full-speed step, is there.
constexpr float kArriveTolerance = 0.01f;
constexpr float kDefaultHeight = 2.0f;
constexpr float kMaxHeight = 1000.0f;

// Zero and `max` itself are accepted. NaN and infinity fail the finite test, so they are refused
// like any value out of range.
bool Refused(const char* what, float v, float max) {
  if (std::isfinite(v) && v >= 0 && v <= max) return false;
  Log::Warning(std::string("Navigation agent ") + what + " " + std::to_string(v) + " refused (0 to " +
               std::to_string(static_cast<int>(max)) + ")");
  return true;
}

}  // namespace

// The once-a-frame step of every crowd and the agents it moves.
struct NavAgentStep {
  std::vector<Ref<NavMeshAgent>> agents;   // enabled agents
  std::vector<Ref<NavMeshAgent>> stepping; // the ones this step walks, so the list can change meanwhile
  // The hook's lambda holds the lasting strong reference. Once the engine drops the hook this
  // expires, and the next enabled agent registers a new one.
  std::weak_ptr<int> hookToken;
  // Scratch space shared by all agents, three floats per corner. Its content means something only
  // within one AfterStep call.
  float corners[nav::kMaxPathPolys * 3] = {};

  static NavAgentStep& Instance() {
    // Never freed, so agents destroyed during program exit can still reach it.
    static auto* step = new NavAgentStep();
    return *step;
  }

  void EnsureHooked() {
    if (!hookToken.expired()) return;
    auto token = std::make_shared<int>(0);
    hookToken = token;
    Engine::Instance().AddHook(FramePhase::Begin, [token] { Instance().Run(); });
  }

  void Run() {
    const float dt = Time::deltaTime();
    // Written as a negation so that a NaN delta is turned away too.
    if (!(dt > 0) || !std::isfinite(dt)) return;  // a paused game stands still
    std::erase_if(agents, [](const Ref<NavMeshAgent>& r) { return !r; });
    stepping.assign(agents.begin(), agents.end());
    for (const Ref<NavMeshAgent>& ref : stepping)
      if (NavMeshAgent* agent = ref.get()) agent->BeforeStep();
    // All agents have handed over their input by now, so a crowd steps once with everyone's
    // current settings.
    for (nav::LiveData& d : nav::TheWorld().live)
      if (d.crowd) d.crowd->Step(dt, d.query.get());
    for (const Ref<NavMeshAgent>& ref : stepping)
      if (NavMeshAgent* agent = ref.get()) agent->AfterStep(dt);
  }

  // Derives the crowd's settings from the agent and the baked data. A radius of 0.5 gives a
  // neighbour search range of 6 and a path optimisation range of 15; a radius of 0 is first raised
  // to 0.05.
  static dtCrowdAgentParams Params(const NavMeshAgent& a, const nav::LiveData& d) {
    dtCrowdAgentParams p{};
    const float r = std::max(a.radius_, kMinCrowdRadius);
    const float height = d.data->polygons().agentHeight;
    p.radius = r;
    // A baked height of 0 passes validation, so it is replaced by 2 here; one of 5000 is cut to
    // 1000.
    p.height = height > 0 ? std::min(height, kMaxHeight) : kDefaultHeight;
    p.maxSpeed = a.speed_;
    p.maxAcceleration = a.speed_ * kAccelerationPerSpeed;
    p.collisionQueryRange = r * 12.0f;
    p.pathOptimizationRange = r * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = NavCrowd::kSteering;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
  }
};

void NavMeshAgent::SetSpeed(float v) {
  if (Refused("speed", v, kMaxSpeed)) return;
  speed_ = v;
  settingsChanged_ = true;
}

// Zero and negative values are accepted, and AfterStep then leaves the rotation alone. The crowd
// never sees this setting, so settingsChanged_ stays as it is.
void NavMeshAgent::SetAngularSpeed(float v) {
  if (!std::isfinite(v)) {
    Log::Warning("Navigation agent angular speed " + std::to_string(v) + " refused (not finite)");
    return;
  }
  angularSpeed_ = v;
}

void NavMeshAgent::SetRadius(float v) {
  if (Refused("radius", v, kMaxRadius)) return;
  radius_ = v;
  settingsChanged_ = true;
}

void NavMeshAgent::SetAvoidancePriority(int v) {
  avoidancePriority_ = v;
  settingsChanged_ = true;
}

// Needs no flag: BeforeStep compares this with the type of the data the agent stands on.
void NavMeshAgent::SetAgentTypeID(int id) { agentTypeID_ = id; }

// Checks nothing and always returns true. A point off the mesh shows up only in BeforeStep, which
// then drops the path. A second call before that step simply replaces the first.
bool NavMeshAgent::SetDestination(const Vector3& target) {
  destination_ = target;
  wantsPath_ = true;
  return true;
}

void NavMeshAgent::ResetPath() {
  wantsPath_ = false;
  DropPath();
  if (nav::LiveData* d = crowdData_ != 0 ? nav::FindLive(crowdData_) : nullptr; d != nullptr && d->crowd)
    d->crowd->ResetTarget(slot_);
}

float NavMeshAgent::remainingDistance() const {
  // Tested first because an older path can still be held while a new one is pending.
  if (pathPending()) return std::numeric_limits<float>::infinity();
  if (!hasPath_) return 0.0f;
  // Corners (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7. After arrival a single corner is left, so
  // the sum is 0.
  float sum = 0.0f;
  for (size_t i = 1; i < path_.corners.size(); ++i) sum += Vector3::Distance(path_.corners[i - 1], path_.corners[i]);
  return sum;
}

void NavMeshAgent::OnEnable() {
  NavAgentStep& step = NavAgentStep::Instance();
  step.agents.push_back(this);
  step.EnsureHooked();
}

void NavMeshAgent::OnDisable() {
  // A destroyed agent's handle already reads as none; the step drops such entries.
  if (IsAlive()) std::erase(NavAgentStep::Instance().agents, Ref<NavMeshAgent>(this));
  wantsPath_ = false;
  waitingForSlot_ = false;
  Leave();
}

NavMeshAgent::~NavMeshAgent() { Leave(); }

// Leaves wantsPath_ alone, so a destination not yet handed over survives a change of crowd.
void NavMeshAgent::DropPath() {
  awaitingPath_ = false;
  hasPath_ = false;
  arrived_ = false;
  path_.corners.clear();
  path_.status = NavMeshPathStatus::PathInvalid;
}

void NavMeshAgent::Leave() {
  if (crowdData_ != 0) {
    nav::LiveData* d = nav::FindLive(crowdData_);
    if (d != nullptr && d->crowd) d->crowd->Remove(slot_);
  }
  crowdData_ = 0;
  slot_ = -1;
  DropPath();
}

// Unlike Leave, makes no call into the crowd and only forgets the slot.
void NavMeshAgent::LoseCrowd() {
  crowdData_ = 0;
  slot_ = -1;
  DropPath();
}

void NavMeshAgent::BeforeStep() {
  const Vector3 at = transform()->position();
  nav::LiveData* in = crowdData_ != 0 ? nav::FindLive(crowdData_) : nullptr;
  if (in != nullptr && (at != placedAt_ || in->agentTypeID != agentTypeID_)) {
    // Moved by hand or given another type: put down again where it now is, still bound where it was.
    const bool bound = wantsPath_ || awaitingPath_ || (hasPath_ && !arrived_);
    // `bound` has to be worked out before this call, which clears the flags it is read from. An
    // agent that had arrived is not bound and stays where it was put.
    Leave();
    wantsPath_ = bound;
    in = nullptr;
  }
  if (in == nullptr) {
    dtPolyRef ref = 0;
    Vector3 onMesh;
    nav::LiveData* d = nav::NearestLive(at, agentTypeID_, ref, onMesh);
    // The first agent on a data set creates its crowd. A failure is remembered, so it is not tried
    // again every frame.
    if (d != nullptr && !d->crowd && !d->crowdFailed) {
      d->crowd = NavCrowd::Create(d->data->Mesh(), d->data->name());
      d->crowdFailed = !d->crowd;
    }
    if (d == nullptr || !d->crowd) {
      // No data of its type here: a path asked for is refused.
      if (wantsPath_) {
        wantsPath_ = false;
        DropPath();
      }
      return;
    }
    float pos[3];
    // Crowds work in the data's own space: with an offset of (100,0,0), world (103,0,5) becomes
    // (3,0,5). AfterStep adds the offset back.
    nav::ToFloats(onMesh - d->offset, pos);
    const int slot = d->crowd->Add(this, pos, NavAgentStep::Params(*this, *d), avoidancePriority_);
    if (slot < 0) {
      // Every slot is taken: the agent waits where it is, a path asked for still pending.
      if (!waitingForSlot_)
        Log::Warning("Navigation agent '" + name() + "' waits: all " + std::to_string(NavCrowd::kMaxAgents) +
                     " places on '" + d->data->name() + "' are taken");
      // Limits the warning to one per wait, since a waiting agent tries again each step.
      waitingForSlot_ = true;
      return;
    }
    waitingForSlot_ = false;
    crowdData_ = d->id;
    slot_ = slot;
    settingsChanged_ = false;
    in = d;
  }
  NavCrowd& crowd = *in->crowd;
  if (settingsChanged_) {
    crowd.SetParams(slot_, NavAgentStep::Params(*this, *in), avoidancePriority_);
    settingsChanged_ = false;
  }
  if (!(speed_ > 0)) crowd.Halt(slot_);
  if (wantsPath_) {
    // Cleared before the outcome is known, so a refused destination is not retried each frame.
    wantsPath_ = false;
    const float extents[3] = {NavMesh::kQueryExtentXZ, NavMesh::kQueryExtentY, NavMesh::kQueryExtentXZ};
    Vector3 end;
    const dtPolyRef ref = nav::Nearest(*in, destination_, extents, end);
    float target[3];
    nav::ToFloats(end - in->offset, target);
    if (ref == 0 || !crowd.RequestTarget(slot_, ref, target)) {
      // The end is off this agent's mesh: no path, as the path query would say.
      DropPath();
      crowd.ResetTarget(slot_);
      return;
    }
    // Kept so AfterStep can tell whether the path found ends on the polygon asked for.
    targetPoly_ = ref;
    awaitingPath_ = true;
    arrived_ = false;
  }
}

void NavMeshAgent::AfterStep(float dt) {
  nav::LiveData* in = crowdData_ != 0 ? nav::FindLive(crowdData_) : nullptr;
  if (in == nullptr || !in->crowd) return;
  NavCrowd& crowd = *in->crowd;
  const dtCrowdAgent& a = crowd.Agent(slot_);
  Transform* t = transform();
  t->SetPosition(nav::FromFloats(a.npos) + in->offset);
  // Read back rather than kept from the sum: BeforeStep compares exactly, and any rounding inside
  // the transform would otherwise look like a move by hand.
  placedAt_ = t->position();
  if (a.targetState != DT_CROWDAGENT_TARGET_NONE && angularSpeed_ > 0) {
    const Vector3 heading(a.vel[0], 0, a.vel[2]);
    // Below a horizontal speed of 0.0001 there is no usable direction. Otherwise the turn is
    // capped per frame: 120 degrees a second over 0.02 seconds allows 2.4 degrees.
    if (heading.sqrMagnitude() > 1e-8f) {
      const Quaternion want = Quaternion::LookRotation(heading.normalized());
      t->SetRotation(Quaternion::RotateTowards(t->rotation(), want, angularSpeed_ * dt));
    }
  }

  if (a.targetState == DT_CROWDAGENT_TARGET_FAILED || (awaitingPath_ && a.targetState == DT_CROWDAGENT_TARGET_NONE)) {
    DropPath();
    crowd.ResetTarget(slot_);
    return;
  }
  if (awaitingPath_) {
    if (a.targetState != DT_CROWDAGENT_TARGET_VALID) return;  // still looking
    awaitingPath_ = false;
    hasPath_ = true;
  }
  if (!hasPath_) return;
  std::vector<Vector3>& corners = path_.corners;
  corners.clear();
  if (arrived_) {
    corners.push_back(placedAt_);
    return;
  }
  const dtPathCorridor& c = a.corridor;
  float* buffer = NavAgentStep::Instance().corners;
  int count = 0;
  if (dtStatusFailed(in->query->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), buffer,
                                                 nullptr, nullptr, &count, nav::kMaxPathPolys)))
    count = 0;
  corners.push_back(placedAt_);
  // Corner 0 is the corridor's own start, already replaced by the object's position. A count of 3
  // thus adds entries 1 and 2.
  for (int i = 1; i < count; ++i) corners.push_back(nav::FromFloats(&buffer[i * 3]) + in->offset);
  path_.status = c.getLastPoly() == static_cast<dtPolyRef>(targetPoly_) ? NavMeshPathStatus::PathComplete
                                                                       : NavMeshPathStatus::PathPartial;
  // At speed 3.5 and a 0.02 second frame the limit is 0.07; at speed 0 the 0.01 tolerance applies.
  if (a.targetState == DT_CROWDAGENT_TARGET_VALID &&
      remainingDistance() <= std::max(speed_ * dt, kArriveTolerance)) {
    // The crowd brakes towards the end and never quite gets there: within a step is there.
    float end[3];
    // Copied out because getTarget points into the agent's own corridor.
    dtVcopy(end, c.getTarget());
    crowd.Arrive(slot_, end, in->query.get());
    t->SetPosition(nav::FromFloats(crowd.Agent(slot_).npos) + in->offset);
    placedAt_ = t->position();
    arrived_ = true;
    corners.assign(1, placedAt_);
  }
}

// Goes through the setters, so a saved value out of range is refused and the current one kept, as
// for a missing field.
void NavMeshAgent::ReadSavedFields(const SavedFields& fields) {
  SetSpeed(fields.GetFloat("speed", speed_));
  SetAngularSpeed(fields.GetFloat("angularSpeed", angularSpeed_));
  SetRadius(fields.GetFloat("radius", radius_));
  SetAvoidancePriority(fields.GetInt("avoidancePriority", avoidancePriority_));
  SetAgentTypeID(fields.GetInt("agentTypeID", agentTypeID_));
}

}  // namespace engine
