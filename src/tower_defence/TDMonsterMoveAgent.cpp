/*
 * Steers a navigation agent and, on each ticker call, records its position and the length of path
 * left. The speeds are stored here and passed on only while moving, so they can be set beforehand
 * and take effect at StartMove. OnEnable and OnDisable join and leave the ticker that drives
 * OnUpdate.
 */
#include "tower_defence/TDMonsterMoveAgent.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

using MarchSimulator::UpdateManager;

void TDMonsterMoveAgent::SetMoving(bool m) {
  moving = m;
  if (engine::NavMeshAgent* agent = _agent.get()) {
    // Stopping zeroes the agent's speeds but not the stored ones, so SetMoving(true) can restore
    // them.
    agent->SetSpeed(m ? moveSpeed : 0);
    agent->SetAngularSpeed(m ? rotateSpeed : 0);
  }
}

void TDMonsterMoveAgent::SetMoveSpeed(float v) {
  if (engine::Mathf::Approximately(v, moveSpeed)) return;
  moveSpeed = v;
  if (moving && _agent) _agent->SetSpeed(v);
}

void TDMonsterMoveAgent::SetRotateSpeed(float v) {
  if (engine::Mathf::Approximately(v, rotateSpeed)) return;
  rotateSpeed = v;
  if (moving && _agent) _agent->SetAngularSpeed(v);
}

void TDMonsterMoveAgent::SetRadius(float r) {
  if (_agent) _agent->SetRadius(r);
}

void TDMonsterMoveAgent::SetPriority(int p) {
  if (_agent) _agent->SetAvoidancePriority(p);
}

void TDMonsterMoveAgent::StartMove() {
  // Set the destination field before this call; changing it later does not reach the agent until
  // StartMove runs again.
  if (_agent) _agent->SetDestination(destination);
  SetMoving(true);
}

bool TDMonsterMoveAgent::IsInTransRange(const engine::Transform* node, float r) const {
  if (node == nullptr) return false;
  // Compares squares to avoid a root, and the edge is outside: a node 3 away in x and 4 in z fails
  // for r = 5, as 25 < 25 is false.
  return (node->position() - transform()->position()).sqrMagnitude() < r * r;
}

void TDMonsterMoveAgent::Clear() {
  SetMoving(false);
  if (_agent) _agent->ResetPath();
  // Zeroed as well, so the next user has to set both speeds again before StartMove has any effect.
  moveSpeed = 0;
  rotateSpeed = 0;
}

void TDMonsterMoveAgent::OnUpdate() {
  // Estimated from the stored speed, not measured from positions: speed 2 over 0.5 seconds adds 1.
  _movedDistance += moveSpeed * engine::Time::deltaTime();
  lastPosition = transform()->position();
  X = lastPosition.x;
  Y = lastPosition.y;
  Z = lastPosition.z;
  const engine::NavMeshAgent* agent = _agent.get();
  if (agent != nullptr && !agent->pathPending() && agent->pathStatus() == engine::NavMeshPathStatus::PathComplete) {
    const std::vector<engine::Vector3>& corners = agent->path().corners;
    if (corners.size() < 2) {
      _leftDistance = agent->remainingDistance();
    } else {
      float sum = 0;
      // Adds up the straight pieces between corners: (0, 0, 0), (3, 0, 0), (3, 0, 4) give 3 + 4 =
      // 7.
      for (size_t i = 1; i < corners.size(); ++i) sum += engine::Vector3::Distance(corners[i - 1], corners[i]);
      _leftDistance = sum;
    }
  } else {
    _leftDistance = kUnknownDistance;
  }
}

void TDMonsterMoveAgent::OnEnable() {
  ticker_ = UpdateManager::Instance();
  if (ticker_) ticker_->RegistForceUpdate(UpdateManager::UpdateDelegate(this, &TDMonsterMoveAgent::OnUpdate));
}

void TDMonsterMoveAgent::OnDisable() {
  // Only the ticker it joined: asking for the instance here could make a new ticker during a teardown.
  if (ticker_) ticker_->UnRegistForceUpdate(UpdateManager::UpdateDelegate(this, &TDMonsterMoveAgent::OnUpdate));
  ticker_ = nullptr;
}

void TDMonsterMoveAgent::ReadSavedFields(const engine::SavedFields& fields) {
  if (fields.Has("_agent")) _agent = fields.GetComponent<engine::NavMeshAgent>("_agent");
}
