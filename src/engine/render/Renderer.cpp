/*
 * Tracks live renderers in a process-wide list and manages their material slots, world bounds and
 * saved settings. A slot holds either a shared material or this renderer's own copy, with owned_
 * telling which; material() and materials() replace shared entries by copies on first use. World
 * bounds come from the localBounds override of a subclass, passed through ToWorld.
 */
#include "engine/render/Renderer.h"

#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

std::vector<Renderer*>& Registry() {
  static auto* all = new std::vector<Renderer*>();
  return *all;
}

}  // namespace

Renderer::Renderer() {
  // The renderer remembers its slot so the destructor can leave the list without searching. The
  // list holds plain pointers and owns nothing.
  registryIndex_ = Registry().size();
  Registry().push_back(this);
}

Renderer::~Renderer() {
  std::vector<Renderer*>& all = Registry();
  if (registryIndex_ < all.size() && all[registryIndex_] == this) {
    // Swap with the last and pop: with five entries, destroying the one at index 1 moves index 4
    // there and updates its registryIndex_. The order changes, so do not destroy renderers while
    // iterating over All().
    all[registryIndex_] = all.back();
    all[registryIndex_]->registryIndex_ = registryIndex_;
    all.pop_back();
  }
}

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

bool Renderer::isDrawn() const {
  return enabled_ && IsAlive() && gameObject() != nullptr && gameObject()->activeInHierarchy();
}

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    owned_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    // A material set from outside counts as shared, so the next material() call copies it before
    // handing it out.
    owned_[0] = false;
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  // owned_ must stay as long as materials_, since both are indexed by slot.
  owned_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty() || materials_[0] == nullptr) return nullptr;
  if (!owned_[0]) {
    auto copy = std::make_shared<Material>(*materials_[0]);
    copy->SetName(materials_[0]->name() + " (Instance)");
    materials_[0] = std::move(copy);
    owned_[0] = true;
  }
  return materials_[0];
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (materials_[i] != nullptr && !owned_[i]) {
      auto copy = std::make_shared<Material>(*materials_[i]);
      copy->SetName(materials_[i]->name() + " (Instance)");
      materials_[i] = std::move(copy);
      owned_[i] = true;
    }
  }
  return materials_;
}

bool Renderer::localBounds(Bounds&) const { return false; }

Bounds Renderer::ToWorld(const Bounds& local) const {
  const Transform* t = transform();
  if (t == nullptr) return local;
  const Matrix4x4& m = t->localToWorldMatrix();
  const Vector3 center = m.MultiplyPoint3x4(local.center);
  Vector3 extents;
  for (int r = 0; r < 3; ++r) {
    // Absolute values make the box enclose all rotated corners. Extents (1, 2, 3) turned 90
    // degrees about z become (2, 1, 3).
    extents[r] = std::fabs(m.m(r, 0)) * local.extents.x + std::fabs(m.m(r, 1)) * local.extents.y +
                 std::fabs(m.m(r, 2)) * local.extents.z;
  }
  Bounds world;
  world.center = center;
  world.extents = extents;
  return world;
}

Bounds Renderer::bounds() const {
  Bounds local;
  if (!localBounds(local)) {
    Bounds none;
    if (const Transform* t = transform()) none.center = t->position();
    return none;
  }
  return ToWorld(local);
}

void Renderer::ReadSavedFields(const SavedFields& fields) {
  enabled_ = fields.GetBool("enabled", enabled_);
  // A missing key keeps the current materials; a present but empty list clears them.
  if (fields.Has("materials")) {
    std::vector<std::shared_ptr<Material>> materials;
    for (const SavedReference& ref : fields.GetReferences("materials", Material::StaticClass()))
      materials.push_back(AssetCast<Material>(ref.asset));
    SetSharedMaterials(std::move(materials));
  }
  sortingOrder_ = fields.GetInt("sortingOrder", sortingOrder_);
  if (fields.Has("castShadows"))
    shadowCasting_ = fields.GetBool("castShadows") ? ShadowCastingMode::On : ShadowCastingMode::Off;
  receiveShadows_ = fields.GetBool("receiveShadows", receiveShadows_);
}

}  // namespace engine
