#pragma once
// The battlefield's monster spawner: the start areas, the exit and the two agent types (normal, boss)
// handed over by the loader, and the movers it has spawned.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "tower_defence/TDMapArea.h"
#include "tower_defence/TDMonsterMoveAgent.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine
class MeshFramePlayer;

class TDMonsterSpawner {
 public:
  static constexpr float kSampleRadius = 20;

  std::vector<engine::Ref<TDMapArea>> startAreas;
  engine::Vector3 destination;
  std::vector<engine::Ref<TDMonsterMoveAgent>> liveAgents;
  std::vector<int> agentTypes;  // [0] normal, [1] boss

  // The one spawner, made on first use.
  static TDMonsterSpawner& Instance();
  ~TDMonsterSpawner();

  static void Init(const std::vector<TDMapArea*>& areas, const engine::Vector3& exit, const std::vector<int>& types);
  static void ClearAll();
  // A standing mover at a start area (bornIndex counts from 1; type 1 normal, 2 boss). Null (logged) for a
  // type outside the agent types, without start areas, at a start without an area, or without a mover.
  static TDMonsterMoveAgent* Spawn(float moveSpeed, float rotateSpeed, float radius, int type, int bornIndex);
  static MeshFramePlayer* AddPlayer(engine::GameObject* parent, const std::string& name, float scale);
  static engine::Animator* AddAnimator(engine::GameObject* parent, const std::string& name, float scale);
  static void AttachModel(engine::GameObject* parent, engine::GameObject* model, float scale);
  static void RecycleAgent(TDMonsterMoveAgent* mover);
  // i, x, z of each start area, i counting from 1.
  static std::vector<float> StartPosesForLua();

 private:
  void ClearAllNow();
};
