/*
 * Creates sprite objects and hands out the batches that draw them. A request for an image, shader
 * and queue offset is turned into a 64-bit key by GetRectsGroup, which finds or makes the
 * MaterialGroup, which in turn makes the batch at that offset on demand. Batches are held through
 * Ref and can vanish on their own, so a null slot means there is no live batch. A group with no
 * live batch left is torn down, then rebuilt on the next request or dropped by
 * ReleaseDestroyedGroups.
 */
#include "visuals/SpriteManager.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/assets/Resources.h"
#include "engine/render/Texture2D.h"
#include "resources/BundleManager.h"
#include "resources/ImageRes.h"
#include "resources/ResManager.h"
#include "visuals/MySprite.h"
#include "visuals/SequentialSprite.h"
#include "visuals/SequentialSpriteGroup.h"

namespace {

// A function-local static is built on the first call, so use from another static's initialiser
// does not depend on initialisation order.
std::shared_ptr<SpriteManager>& Slot() {
  static std::shared_ptr<SpriteManager> instance;
  return instance;
}

// Through the resource manager when its component is up; the same lookups otherwise.
int ShaderIdOf(std::string_view name) {
  if (ResManager* rm = ResManager::Instance()) return rm->GetShaderId(name);
  return BundleManager::Instance().shaderCache().GetShaderId(name);
}

std::shared_ptr<engine::Texture2D> TextureOf(std::string_view name) {
  if (ResManager* rm = ResManager::Instance()) return rm->GetTexture(name);
  if (auto texture = BundleManager::Instance().GetAsset<engine::Texture2D>(name)) return texture;
  return engine::Resources::GetBuiltinResource<engine::Texture2D>(ResManager::DefaultTexture);
}

}  // namespace

SpriteManager::MaterialGroup::MaterialGroup(std::string_view shaderName, const ImageRes& image) {
  material_ = std::make_shared<engine::Material>(ResManager::GetShader(shaderName));
  material_->SetMainTexture(TextureOf(image.resName));
}

// Asking for offset 3 on an empty list adds four empty slots and fills only the last; the others
// stay null until requested. Not to be called after Destroy, since the base material it copies is
// then gone.
RectsGroup* SpriteManager::MaterialGroup::GetGroup(int32_t offset) {
  // Offsets index the batch list: below 0 there is no slot.
  offset = std::max(offset, 0);
  while (offset >= groups_.Count()) groups_.Add(engine::Ref<RectsGroup>());
  if (RectsGroup* live = groups_.Get(offset).get()) return live;
  // The render queue belongs to the material, so each offset needs its own copy: base queue 3000
  // with offset 2 gives 3002, while the base stays at 3000 for later copies.
  auto copy = std::make_shared<engine::Material>(*material_);
  copy->SetRenderQueue(material_->renderQueue() + offset);
  RectsGroup* group = RectsGroup::CreateGroup(std::move(copy), true, true, true, false);
  groups_.Set(offset, engine::Ref<RectsGroup>(group));
  return group;
}

bool SpriteManager::MaterialGroup::IsDestroyed() const {
  for (int32_t i = 0; i < groups_.Count(); ++i) {
    if (groups_.Get(i).get() != nullptr) return false;
  }
  return true;
}

// A second call finds neither material nor slots and does nothing.
void SpriteManager::MaterialGroup::Destroy() {
  if (material_ != nullptr) {
    engine::Object::Destroy(material_.get());
    material_.reset();
  }
  for (int32_t i = 0; i < groups_.Count(); ++i) {
    if (RectsGroup* group = groups_.Get(i).get()) group->Destroy();
  }
  groups_.Clear();
}

const std::shared_ptr<SpriteManager>& SpriteManager::Instance() {
  if (Slot() == nullptr) Slot() = std::make_shared<SpriteManager>();
  return Slot();
}

// Setting null makes the next Instance call build a fresh manager with no material groups.
void SpriteManager::SetInstance(std::shared_ptr<SpriteManager> instance) { Slot() = std::move(instance); }

MySprite* SpriteManager::CreateSprite() { return engine::GameObject::Create("Sprite")->AddComponent<MySprite>(); }

SequentialSprite* SpriteManager::CreateSequentialSprite() {
  return engine::GameObject::Create("Seq")->AddComponent<SequentialSprite>();
}

SequentialSpriteGroup* SpriteManager::CreateSequentialSpriteGroup() {
  SequentialSprite* sprite = CreateSequentialSprite();
  auto* group = sprite->gameObject()->AddComponent<SequentialSpriteGroup>();
  group->SetSprite(sprite);
  return group;
}

uint64_t SpriteManager::GetMaterialKey(const ImageRes& image, std::string_view shaderName) {
  const uint32_t shader = static_cast<uint32_t>(ShaderIdOf(shaderName));
  // Both ids pass through uint32_t before widening, so a negative one cannot spread its sign bits
  // into the other half: shader -1 with texture 5 gives 0xFFFFFFFF00000005.
  return (static_cast<uint64_t>(shader) << 32) | static_cast<uint32_t>(image.textureId);
}

RectsGroup* SpriteManager::GetRectsGroup(const std::shared_ptr<ImageRes>& image, std::string_view shaderName,
                                         int32_t offset) {
  if (image == nullptr) return nullptr;
  const uint64_t key = GetMaterialKey(*image, shaderName);
  auto it = materialGroups.find(key);
  if (it != materialGroups.end()) {
    if (!it->second->IsDestroyed()) return it->second->GetGroup(offset);
    // The batches are gone but the base material is still there; replacing the unique_ptr below
    // would not call Destroy for it.
    it->second->Destroy();
  }
  auto& slot = materialGroups[key];
  slot = std::make_unique<MaterialGroup>(shaderName, *image);
  return slot->GetGroup(offset);
}

// Makes the batch if there is none yet, even when the caller wants only the material; that batch
// then keeps the material group from counting as destroyed.
std::shared_ptr<engine::Material> SpriteManager::GetMaterial(const std::shared_ptr<ImageRes>& image,
                                                             std::string_view shaderName, int32_t offset) {
  RectsGroup* group = GetRectsGroup(image, shaderName, offset);
  return group != nullptr ? group->Material() : nullptr;
}

void SpriteManager::ReleaseDestroyedGroups() {
  // Keys are collected first, because erasing inside the loop would invalidate the iterator it
  // stands on.
  std::vector<uint64_t> gone;
  for (auto& [key, group] : materialGroups) {
    if (group->IsDestroyed()) {
      group->Destroy();
      gone.push_back(key);
    }
  }
  for (uint64_t key : gone) materialGroups.erase(key);
}
