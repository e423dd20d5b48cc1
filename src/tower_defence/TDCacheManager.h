#pragma once
// Pools of monster movers, frame players and animators, so monsters are reused instead of made and
// destroyed; each pool keeps its idle objects under a container object made on first need.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "tower_defence/TDMonsterMoveAgent.h"
#include "visuals/MeshFramePlayer.h"

class TDCacheManager : public engine::Behaviour {
 public:
  static constexpr std::string_view kMoveAgents = "TDMonstersMoveAgents";
  static constexpr std::string_view kFramePlayers = "TDMonstersFramePlayers";
  static constexpr std::string_view kAnimators = "TDMonsterAnimators";

  // The template of the material given to animated models (scene field "meshFlashMat").
  std::shared_ptr<engine::Material> meshFlashMat;

  // The last one that woke; null once it is destroyed.
  static TDCacheManager* Instance() { return instance_.get(); }

  TDMonsterMoveAgent* GetMoveAgent();
  // A mover already in the pool is left as it is.
  void RecycleMoveAgent(TDMonsterMoveAgent* mover);
  // A pooled player of that name, else a new instance of the named template; null (logged) when it
  // cannot be made.
  MeshFramePlayer* GetFramePlayer(const std::string& name);
  // False (logged) for a player this pool did not make: it is not pooled. One already pooled stays once.
  bool RecycleFramePlayer(MeshFramePlayer* player);
  engine::Animator* GetAnimator(const std::string& name);
  // As RecycleFramePlayer, for animators made by GetAnimator.
  bool RecycleAnimator(engine::Animator* animator);
  // Throws away every pooled and live object and their containers.
  static void MapChanged();

  size_t pooledMoveAgents() const { return movers_.size(); }
  size_t pooledFramePlayers(const std::string& name) const;
  size_t pooledAnimators(const std::string& name) const;

  void Awake() override;
  void OnDestroy() override;
  // "meshFlashMat".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  engine::Transform* Container(engine::Ref<engine::GameObject>& slot, std::string_view name);

  // Instance ids of the players and animators this pool made: only those may come back.
  std::unordered_set<int> madeModels_;
  std::vector<engine::Ref<TDMonsterMoveAgent>> movers_;
  std::map<std::string, std::vector<engine::Ref<MeshFramePlayer>>, std::less<>> players_;
  std::map<std::string, std::vector<engine::Ref<engine::Animator>>, std::less<>> animators_;
  engine::Ref<engine::GameObject> moverRoot_, playerRoot_, animatorRoot_;

  static inline engine::Ref<TDCacheManager> instance_;
};
