#include "engine/nav/NavMeshAgent.h"

#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace engine {

bool NavMeshAgent::SetDestination(const Vector3& target) {
  destination_ = target;
  pending_ = true;
  return true;
}

void NavMeshAgent::ResetPath() {
  pending_ = false;
  hasPath_ = false;
  path_ = {};
}

float NavMeshAgent::remainingDistance() const {
  if (pending_) return std::numeric_limits<float>::infinity();
  if (!hasPath_) return 0.0f;
  float sum = 0.0f;
  for (size_t i = 1; i < path_.corners.size(); ++i) sum += Vector3::Distance(path_.corners[i - 1], path_.corners[i]);
  return sum;
}

void NavMeshAgent::Update() {
  if (pending_) {
    pending_ = false;
    NavMeshPath computed;
    hasPath_ = NavMesh::CalculatePath(transform()->position(), destination_, agentTypeID_, computed);
    path_ = hasPath_ ? std::move(computed) : NavMeshPath{};
    return;  // walking starts with the next frame, as the path arrives in this one
  }
  if (hasPath_) Walk(Time::deltaTime());
}

void NavMeshAgent::Walk(float dt) {
  std::vector<Vector3>& corners = path_.corners;
  if (corners.size() < 2 || !(speed_ > 0) || !(dt > 0)) return;
  Vector3 at = transform()->position();
  float budget = speed_ * dt;
  Vector3 heading;
  while (corners.size() >= 2 && budget > 0) {
    const Vector3 next = corners[1];
    const float gap = Vector3::Distance(at, next);
    if (gap > 0) heading = next - at;
    if (gap <= budget) {
      at = next;
      budget -= gap;
      corners.erase(corners.begin());
    } else {
      at = Vector3::MoveTowards(at, next, budget);
      budget = 0;
    }
    corners[0] = at;
  }
  transform()->SetPosition(at);
  heading.y = 0;
  if (angularSpeed_ > 0 && heading.sqrMagnitude() > 1e-12f) {
    const Quaternion want = Quaternion::LookRotation(heading.normalized());
    transform()->SetRotation(Quaternion::RotateTowards(transform()->rotation(), want, angularSpeed_ * dt));
  }
}

void NavMeshAgent::ReadSavedFields(const SavedFields& fields) {
  speed_ = fields.GetFloat("speed", speed_);
  angularSpeed_ = fields.GetFloat("angularSpeed", angularSpeed_);
  radius_ = fields.GetFloat("radius", radius_);
  avoidancePriority_ = fields.GetInt("avoidancePriority", avoidancePriority_);
  agentTypeID_ = fields.GetInt("agentTypeID", agentTypeID_);
}

}  // namespace engine
