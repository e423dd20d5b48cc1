/*
 * Keeps monster movers and models for reuse, so that spawning does not have to instantiate a
 * template each time. A Get method first takes an entry from the matching pool and builds a new
 * object only when none is left; the Recycle method puts the object back and switches it off.
 * Models are pooled by template name, which is also written to their game object so that recycling
 * finds the right pool. MapChanged drops all of this at once.
 */
#include "tower_defence/TDCacheManager.h"

#include <algorithm>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "foundation/Logger.h"
#include "resources/ResManager.h"
#include "tower_defence/TDResManager.h"

namespace {

template <class T>
bool InPool(const std::vector<engine::Ref<T>>& pool, const T* item) {
  return std::any_of(pool.begin(), pool.end(), [item](const engine::Ref<T>& r) { return r.get() == item; });
}

// The first entry of the pool that still exists, removed from it.
template <class T>
T* TakeFirst(std::vector<engine::Ref<T>>& pool) {
  while (!pool.empty()) {
    T* item = pool.front().get();
    pool.erase(pool.begin());
    if (item != nullptr) return item;
  }
  return nullptr;
}

std::shared_ptr<engine::ObjectTemplate> ModelTemplate(const std::string& name) {
  ResManager* res = ResManager::Instance();
  auto prefab = res != nullptr ? res->GetAsset<engine::ObjectTemplate>(name) : nullptr;
  if (prefab == nullptr) Logger::LogError("No monster model template: " + name);
  return prefab;
}

}  // namespace

// The manager that woke last is the current one.
void TDCacheManager::Awake() { instance_ = this; }

void TDCacheManager::OnDestroy() {
  // An older manager destroyed after its successor woke must not clear the successor's
  // registration.
  if (instance_.get() == this) instance_ = nullptr;
}

void TDCacheManager::ReadSavedFields(const engine::SavedFields& fields) {
  // Data without this field leaves the current material in place. With no material at all,
  // GetAnimator keeps each model's own.
  if (fields.Has("meshFlashMat")) meshFlashMat = fields.GetAsset<engine::Material>("meshFlashMat");
}

// Makes the parent object on first need and keeps it in the slot for later calls.
engine::Transform* TDCacheManager::Container(engine::Ref<engine::GameObject>& slot, std::string_view name) {
  if (!slot) slot = engine::GameObject::Create(std::string(name));
  return slot->transform();
}

TDMonsterMoveAgent* TDCacheManager::GetMoveAgent() {
  // A pooled mover comes back still switched off, as RecycleMoveAgent left it; activating it is up
  // to the caller.
  if (TDMonsterMoveAgent* pooled = TakeFirst(movers_)) return pooled;
  TDResManager* res = TDResManager::Instance();
  if (res == nullptr || res->moveAgentTemplate == nullptr) {
    Logger::LogError("No monster mover template");
    return nullptr;
  }
  engine::GameObject* go = engine::Instantiate(res->moveAgentTemplate, Container(moverRoot_, kMoveAgents));
  if (go == nullptr) return nullptr;
  auto* mover = go->GetComponent<TDMonsterMoveAgent>();
  if (mover == nullptr) {
    Logger::LogError("The monster mover template has no TDMonsterMoveAgent");
    // The mover is null here, so the return below reports the failure.
    engine::Object::Destroy(go);
  }
  return mover;
}

void TDCacheManager::RecycleMoveAgent(TDMonsterMoveAgent* mover) {
  // Pooled twice, one mover would be handed to two spawns.
  if (mover == nullptr || InPool(movers_, mover)) return;
  // State is cleared on the way in, so GetMoveAgent can hand the mover out without resetting it.
  mover->Clear();
  movers_.emplace_back(mover);
  mover->gameObject()->SetActive(false);
}

MeshFramePlayer* TDCacheManager::GetFramePlayer(const std::string& name) {
  auto& pool = players_[name];
  if (MeshFramePlayer* pooled = TakeFirst(pool)) return pooled;
  auto prefab = ModelTemplate(name);
  engine::GameObject* go = prefab != nullptr ? engine::Instantiate(prefab) : nullptr;
  if (go == nullptr) return nullptr;
  auto* player = go->GetComponent<MeshFramePlayer>();
  if (player == nullptr) {
    Logger::LogError("The model has no MeshFramePlayer: " + name);
    engine::Object::Destroy(go);
    return nullptr;
  }
  // RecycleFramePlayer looks the pool up by this name. Renaming the object while it is in use
  // would put it into another model's pool.
  go->SetName(name);
  // Recorded by the id of the component, not of its game object, so recycling must be given the
  // same component.
  madeModels_.insert(player->GetInstanceID());
  return player;
}

// True means the player is in the pool, including when it was there already; false means the
// caller still has to deal with it.
bool TDCacheManager::RecycleFramePlayer(MeshFramePlayer* player) {
  if (player == nullptr) return false;
  if (!madeModels_.contains(player->GetInstanceID())) {
    engine::Log::Error("RecycleFramePlayer: '" + player->name() + "' was not made by the pool");
    return false;
  }
  engine::GameObject* go = player->gameObject();
  auto& pool = players_[go->name()];
  if (InPool(pool, player)) return true;
  // Takes the player off whatever it was attached to, so destroying that object does not destroy
  // the pooled player with it.
  go->transform()->SetParent(Container(playerRoot_, kFramePlayers), true);
  pool.emplace_back(player);
  go->SetActive(false);
  return true;
}

engine::Animator* TDCacheManager::GetAnimator(const std::string& name) {
  auto& pool = animators_[name];
  if (engine::Animator* pooled = TakeFirst(pool)) return pooled;
  auto prefab = ModelTemplate(name);
  engine::GameObject* go = prefab != nullptr ? engine::Instantiate(prefab) : nullptr;
  if (go == nullptr) return nullptr;
  // The animator may sit on the root or on a child. The object that carries it, not necessarily
  // the root, is the one named and later recycled.
  engine::Animator* animator = go->GetComponent<engine::Animator>();
  if (animator == nullptr) animator = go->GetComponentInChildren<engine::Animator>(true);
  if (animator == nullptr) {
    Logger::LogError("The model has no Animator: " + name);
    engine::Object::Destroy(go);
    return nullptr;
  }
  // A skinned mesh is preferred; another kind of renderer is used only when there is none.
  engine::Renderer* renderer = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
  if (renderer == nullptr) renderer = go->GetComponentInChildren<engine::Renderer>(true);
  if (renderer != nullptr && meshFlashMat != nullptr) {
    std::shared_ptr<engine::Material> old = renderer->sharedMaterial();
    // Each model gets its own copy of the flash material, so changing one monster's material
    // leaves the others alone. This happens only when the model is built; a pooled one keeps its
    // copy.
    auto flash = std::make_shared<engine::Material>(*meshFlashMat);
    if (old != nullptr) {
      std::shared_ptr<engine::Texture> texture = old->mainTexture();
      // The look of the model is carried over: its main texture or, failing that, the one stored
      // as "_Diffuse".
      flash->SetMainTexture(texture != nullptr ? texture : old->GetTexture("_Diffuse"));
    }
    renderer->SetSharedMaterial(flash);
  }
  if (renderer != nullptr) {
    // Hidden until AttachModel shows it on a mover.
    engine::Transform* parent = animator->transform()->parent();
    // With a parent, all its children are hidden, because the meshes may be siblings of the
    // animator. Without one, the animator's own object is switched off.
    if (parent != nullptr) {
      for (engine::Transform* child : parent->children()) child->gameObject()->SetActive(false);
    } else {
      animator->gameObject()->SetActive(false);
    }
  }
  animator->gameObject()->SetName(name);
  madeModels_.insert(animator->GetInstanceID());
  return animator;
}

// Follows the same contract as RecycleFramePlayer: a foreign animator is refused with an error, a
// repeated call succeeds without adding a second entry.
bool TDCacheManager::RecycleAnimator(engine::Animator* animator) {
  if (animator == nullptr) return false;
  if (!madeModels_.contains(animator->GetInstanceID())) {
    engine::Log::Error("RecycleAnimator: '" + animator->name() + "' was not made by the pool");
    return false;
  }
  engine::GameObject* go = animator->gameObject();
  auto& pool = animators_[go->name()];
  if (InPool(pool, animator)) return true;
  go->transform()->SetParent(Container(animatorRoot_, kAnimators), true);
  pool.emplace_back(animator);
  go->SetActive(false);
  return true;
}

void TDCacheManager::MapChanged() {
  TDCacheManager* self = Instance();
  if (self == nullptr) return;
  self->movers_.clear();
  self->players_.clear();
  self->animators_.clear();
  // Forgetting the ids means that a model still held from the old map is refused if it is recycled
  // afterwards.
  self->madeModels_.clear();
  for (auto* slot : {&self->moverRoot_, &self->playerRoot_, &self->animatorRoot_}) {
    // Destroying a container takes the objects parented under it along, so the pooled ones need no
    // loop of their own. The emptied slot makes Container build a new one on the next use.
    if (*slot) engine::Object::Destroy(slot->get());
    *slot = nullptr;
  }
}

// Uses find, since operator[] would add an empty pool for each name asked about. The count
// includes entries whose object has since been destroyed, as those are only dropped when taken.
size_t TDCacheManager::pooledFramePlayers(const std::string& name) const {
  auto it = players_.find(name);
  return it == players_.end() ? 0 : it->second.size();
}

size_t TDCacheManager::pooledAnimators(const std::string& name) const {
  auto it = animators_.find(name);
  return it == animators_.end() ? 0 : it->second.size();
}
