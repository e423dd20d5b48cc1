#pragma once
// A monster mover: wraps one navigation agent and, on every tick of the route ticker while active, reports
// its position, the distance moved and the length of the path left.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMeshAgent.h"
#include "march/UpdateManager.h"

namespace engine {
class Transform;
}

class TDMonsterMoveAgent : public engine::Behaviour {
 public:
  // What the path length reads while no complete path is known.
  static constexpr float kUnknownDistance = 10000;

  engine::Ref<engine::NavMeshAgent> _agent;
  bool moving = false;
  float moveSpeed = 0;
  float rotateSpeed = 0;
  float _leftDistance = 1000;
  float _movedDistance = 0;
  engine::Vector3 destination;
  float X = 0, Y = 0, Z = 0;
  engine::Vector3 lastPosition;

  void SetMoving(bool m);
  void SetMoveSpeed(float v);
  void SetRotateSpeed(float v);
  void SetRadius(float r);
  void SetPriority(int p);
  void SetDestination(const engine::Vector3& point) { destination = point; }
  // Sends the agent to `destination` and starts moving.
  void StartMove();
  // Strictly nearer than r.
  bool IsInTransRange(const engine::Transform* node, float r) const;
  float LeftDistance() const { return _leftDistance; }
  float MovedDistance() const { return _movedDistance; }
  // Stops, drops the path and zeroes the speeds.
  void Clear();

  // The tick the route ticker runs.
  void OnUpdate();
  void OnEnable() override;
  void OnDisable() override;
  // "_agent".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  engine::Ref<MarchSimulator::UpdateManager> ticker_;
};
