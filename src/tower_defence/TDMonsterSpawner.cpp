/*
 * Keeps the battlefield's start areas, exit and agent types in one shared instance and puts
 * monster movers on the navigation mesh from them. Init replaces that state and has to run before
 * Spawn, which otherwise finds no agent types and returns null. Movers and their models come from
 * the cache manager and go back to it: Spawn lists a mover in liveAgents, AddPlayer or AddAnimator
 * hangs a model under a parent object, and RecycleAgent returns the models and the mover and drops
 * it from the list.
 */
#include "tower_defence/TDMonsterSpawner.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "foundation/Logger.h"
#include "tower_defence/TDCacheManager.h"
#include "visuals/MeshFramePlayer.h"

TDMonsterSpawner& TDMonsterSpawner::Instance() {
  static TDMonsterSpawner spawner;
  return spawner;
}

TDMonsterSpawner::~TDMonsterSpawner() {
  // At exit the scene may be gone already: only forget.
  startAreas.clear();
  liveAgents.clear();
  agentTypes.clear();
}

void TDMonsterSpawner::Init(const std::vector<TDMapArea*>& areas, const engine::Vector3& exit,
                            const std::vector<int>& types) {
  // Clearing comes first, so movers of the previous map go back to the cache before the new areas
  // and types are taken in.
  TDMonsterSpawner& s = Instance();
  s.ClearAllNow();
  for (TDMapArea* a : areas) s.startAreas.emplace_back(a);
  s.destination = exit;
  s.agentTypes = types;
}

void TDMonsterSpawner::ClearAll() { Instance().ClearAllNow(); }

void TDMonsterSpawner::ClearAllNow() {
  // The loop runs over a copy because RecycleAgent erases from liveAgents, which would invalidate
  // the iterators of a loop over the list itself.
  const std::vector<engine::Ref<TDMonsterMoveAgent>> movers = liveAgents;
  for (const auto& mover : movers)
    if (mover) RecycleAgent(mover.get());
  startAreas.clear();
  // RecycleAgent was skipped for references whose mover is already gone, so such entries are still
  // in the list until here.
  liveAgents.clear();
  agentTypes.clear();
}

// Checks type, start areas and cache before touching any mover, so a null return leaves liveAgents
// as it was. The mover is given its destination but is not started here; the caller does that with
// StartMove.
TDMonsterMoveAgent* TDMonsterSpawner::Spawn(float moveSpeed, float rotateSpeed, float radius, int type, int bornIndex) {
  TDMonsterSpawner& s = Instance();
  if (type < 1 || static_cast<size_t>(type) > s.agentTypes.size()) {
    Logger::LogError("Monster type " + std::to_string(type) + " has no agent type");
    return nullptr;
  }
  if (s.startAreas.empty()) {
    Logger::LogError("No start area to spawn a monster at");
    return nullptr;
  }
  // The index counts from 1: with three areas, 1 to 3 pick slots 0 to 2, while 0, negative numbers
  // and 4 are logged and fall back to slot 0. The max keeps a negative number from wrapping to a
  // huge size_t.
  size_t area = static_cast<size_t>(std::max(bornIndex - 1, 0));
  if (bornIndex - 1 < 0 || area >= s.startAreas.size()) {
    Logger::LogFormat("{0} born place not exist, change it to {1}.", {std::to_string(bornIndex), "0"});
    area = 0;
  }
  // A start decoration without a TDMapArea (or one gone since) has no place to spawn at.
  TDMapArea* start = s.startAreas[area].get();
  if (start == nullptr) {
    engine::Log::Error("Start area " + std::to_string(area + 1) + " has no TDMapArea to spawn a monster at");
    return nullptr;
  }
  TDCacheManager* cache = TDCacheManager::Instance();
  TDMonsterMoveAgent* mover = cache != nullptr ? cache->GetMoveAgent() : nullptr;
  if (mover == nullptr) {
    Logger::LogError("No monster mover to spawn");
    return nullptr;
  }
  const int agentType = s.agentTypes[static_cast<size_t>(type - 1)];
  engine::Vector3 p = start->RandomPos();
  engine::NavMeshHit hit;
  // The random point is snapped to the mesh of this agent type. When nothing is found within the
  // radius, the unsnapped point is used.
  if (engine::NavMesh::SamplePosition(p, hit, kSampleRadius, agentType)) p = hit.position;
  mover->transform()->SetPosition(p);
  // The mover keeps its agent reference, so the lookup, or the adding of a component, is done only
  // while that reference is empty.
  if (!mover->_agent) {
    auto* agent = mover->gameObject()->GetComponent<engine::NavMeshAgent>();
    mover->_agent = agent != nullptr ? agent : mover->gameObject()->AddComponent<engine::NavMeshAgent>();
  }
  engine::NavMeshAgent* agent = mover->_agent.get();
  agent->SetAgentTypeID(agentType);
  mover->SetMoveSpeed(moveSpeed);
  mover->SetRotateSpeed(rotateSpeed);
  agent->SetRadius(radius);
  // Type 1 gets priority 98 and type 2 gets 97.
  agent->SetAvoidancePriority(99 - type);
  mover->gameObject()->SetActive(true);
  mover->destination = s.destination;
  s.liveAgents.emplace_back(mover);
  return mover;
}

MeshFramePlayer* TDMonsterSpawner::AddPlayer(engine::GameObject* parent, const std::string& name, float scale) {
  TDCacheManager* cache = TDCacheManager::Instance();
  MeshFramePlayer* player = cache != nullptr ? cache->GetFramePlayer(name) : nullptr;
  if (player != nullptr) AttachModel(parent, player->gameObject(), scale);
  return player;
}

engine::Animator* TDMonsterSpawner::AddAnimator(engine::GameObject* parent, const std::string& name, float scale) {
  TDCacheManager* cache = TDCacheManager::Instance();
  engine::Animator* animator = cache != nullptr ? cache->GetAnimator(name) : nullptr;
  if (animator != nullptr) AttachModel(parent, animator->gameObject(), scale);
  return animator;
}

// Also leaves the model at a known pose: whatever rotation, position and scale it had before are
// overwritten relative to the new parent. A null parent detaches the model instead.
void TDMonsterSpawner::AttachModel(engine::GameObject* parent, engine::GameObject* model, float scale) {
  if (model == nullptr) return;
  model->SetActive(true);
  engine::Transform* t = model->transform();
  t->SetParent(parent != nullptr ? parent->transform() : nullptr, false);
  t->SetLocalEulerAngles(engine::Vector3::zero);
  t->SetLocalPosition(engine::Vector3::zero);
  t->SetLocalScale(engine::Vector3(scale, scale, scale));
}

void TDMonsterSpawner::RecycleAgent(TDMonsterMoveAgent* mover) {
  if (mover == nullptr) return;
  TDCacheManager* cache = TDCacheManager::Instance();
  engine::GameObject* go = mover->gameObject();
  if (cache != nullptr) {
    // The models are looked up among the mover's children, so they have to be returned before the
    // mover itself is handed back.
    if (auto* player = go->GetComponentInChildren<MeshFramePlayer>()) cache->RecycleFramePlayer(player);
    if (auto* animator = go->GetComponentInChildren<engine::Animator>()) cache->RecycleAnimator(animator);
    cache->RecycleMoveAgent(mover);
  }
  // This runs without a cache too; the mover is then only forgotten. For a mover that is not in
  // the list it does nothing.
  std::erase_if(Instance().liveAgents, [mover](const engine::Ref<TDMonsterMoveAgent>& m) { return m.get() == mover; });
}

std::vector<float> TDMonsterSpawner::StartPosesForLua() {
  std::vector<float> out;
  const auto& areas = Instance().startAreas;
  for (size_t i = 0; i < areas.size(); ++i) {
    // An area that is gone still gets its triple, with a default position, so the numbering stays
    // in step with startAreas. Two areas give six floats, and the second area's begin at offset 3.
    const engine::Vector3 p = areas[i] ? areas[i]->transform()->position() : engine::Vector3();
    out.insert(out.end(), {static_cast<float>(i + 1), p.x, p.z});
  }
  return out;
}
