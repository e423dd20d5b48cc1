#pragma once
// Base of the components that draw: materials (shared, or the renderer's own copies), enabled flag,
// sorting order, shadow settings and world-space bounds. Every live renderer is listed for the recorder.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

enum class ShadowCastingMode : uint8_t { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
 public:
  Renderer();
  ~Renderer() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // Enabled, alive and on an object active in the hierarchy: what the recorder draws.
  bool isDrawn() const;

  // The first material, or null.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // This renderer's own copy of the first material, made on first use (null without a material).
  std::shared_ptr<Material> material();
  // Sets the first material as given (no copy is made).
  void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
  // Own copies of every material.
  std::vector<std::shared_ptr<Material>> materials();

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  ShadowCastingMode shadowCastingMode() const { return shadowCasting_; }
  void SetShadowCastingMode(ShadowCastingMode mode) { shadowCasting_ = mode; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool receive) { receiveShadows_ = receive; }

  // Per-renderer shader values (a copy is kept); an empty block clears them.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = propertyBlock_; }
  bool HasPropertyBlock() const { return !propertyBlock_.isEmpty(); }

  // Axis-aligned bounds in world space.
  virtual Bounds bounds() const;

  // Fields: "enabled", "materials" (list of material references), "sortingOrder", "castShadows", "receiveShadows".
  void ReadSavedFields(const SavedFields& fields) override;

  // Every renderer that exists now, in no particular order.
  static const std::vector<Renderer*>& All();

 protected:
  // Bounds in the object's local space; the base has none.
  virtual bool localBounds(Bounds& out) const;
  // Local bounds moved into world space by the object's transform.
  Bounds ToWorld(const Bounds& local) const;

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;  // slot holds this renderer's own copy
  MaterialPropertyBlock propertyBlock_;
  bool enabled_ = true;
  bool receiveShadows_ = true;
  ShadowCastingMode shadowCasting_ = ShadowCastingMode::On;
  int sortingOrder_ = 0;
  size_t registryIndex_ = 0;
};

}  // namespace engine
