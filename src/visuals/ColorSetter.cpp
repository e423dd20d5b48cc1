/*
 * Writes one colour and matching blend factors to a cached list of materials. SetColor fills the
 * list on its first real change, and OnDestroy destroys the materials and empties it.
 */
#include "visuals/ColorSetter.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

void ColorSetter::SetColor(const engine::Color& color) {
  // The tint starts white, so setting white first returns here and collects nothing.
  if (color == tint) return;
  tint = color;
  if (!materials_) CollectMaterials();
  const bool blend = color.a < 1.0f;
  for (const auto& material : *materials_) {
    if (!material || !material->IsAlive()) continue;
    material->SetColor(color);
    // Alpha 0.5 writes 5 and 10, alpha 1 writes 1 and 0.
    material->SetInt("_SrcBlend", blend ? 5 : 1);
    material->SetInt("_DstBlend", blend ? 10 : 0);
  }
}

void ColorSetter::CollectMaterials() {
  materials_.emplace();
  auto visit = [this](engine::Renderer* renderer) {
    if (renderer->gameObject()->CompareTag("AvoidColorSetter")) return;
    if (auto material = renderer->material()) materials_->push_back(std::move(material));
  };
  // The object's own renderers come twice: once alone, once among the children.
  for (engine::Renderer* r : gameObject()->GetComponents<engine::Renderer>()) visit(r);
  for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>()) visit(r);
}

void ColorSetter::OnDestroy() {
  if (materials_)
    for (const auto& material : *materials_) engine::Object::Destroy(material.get());
  materials_.reset();
}
