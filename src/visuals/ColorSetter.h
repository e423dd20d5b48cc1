#pragma once
// Tints every material of an object and its active children with one colour, blending alpha only when
// the colour is see-through. Renderers tagged "AvoidColorSetter" keep theirs. The materials are the
// renderers' own copies, collected at the first change and destroyed with this component.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

class ColorSetter : public engine::Behaviour {
 public:
  const engine::Color& color() const { return tint; }
  void SetColor(const engine::Color& color);

  // None until the first change.
  const std::optional<std::vector<std::shared_ptr<engine::Material>>>& materials() const { return materials_; }

  void OnDestroy() override;

 private:
  void CollectMaterials();

  std::optional<std::vector<std::shared_ptr<engine::Material>>> materials_;
  engine::Color tint = engine::Color::white;
};
