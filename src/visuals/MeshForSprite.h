#pragma once
// Draws a world sprite with a mesh of its own on the sprite's object, optionally with second UVs that
// locate each vertex inside the untrimmed image.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "visuals/RenderForSprite.h"

class MySprite;

namespace Vantor::Sprites {

class MeshForSprite : public RenderForSprite {
 public:
  // Uses the object's mesh filter, mesh and renderer, adding what is missing; the renderer stays off until
  // a material is set.
  MeshForSprite(MySprite* sprite, bool withUV2);

  void ChangeGrid() override;
  void Refresh() override;
  bool UpdateVertices() override { return false; }
  void UpdateLocalMatrix() override;
  void UpdateMaterial() override;
  void Destroy() override;
  void Disable() override {}

  // Per vertex: where it lies inside the untrimmed image, from the image's trim margins.
  void BuildTrimUV2();

  const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }
  engine::MeshRenderer* meshRenderer() const { return meshRenderer_.get(); }
  const std::vector<engine::Vector2>& uv2s() const { return uv2s_; }

 private:
  bool withUV2_;
  std::vector<engine::Vector2> uv2s_;
  MySprite* sprite_;
  std::shared_ptr<engine::Mesh> mesh_;
  engine::Ref<engine::MeshRenderer> meshRenderer_;
};

}  // namespace Vantor::Sprites
