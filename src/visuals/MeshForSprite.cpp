/*
 * Copies a sprite's grid, positions, colours and UVs into a mesh on the sprite's own object. The
 * constructor finds or adds the components, ChangeGrid rebuilds the topology, Refresh and
 * UpdateLocalMatrix rewrite single streams, and UpdateMaterial makes the result visible. The
 * sprite is held by plain pointer and must outlive this object.
 */
#include "visuals/MeshForSprite.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "resources/ImageRes.h"
#include "visuals/BatchForSprite.h"
#include "visuals/MySprite.h"
#include "visuals/SpriteManager.h"

namespace Vantor::Sprites {

MeshForSprite::MeshForSprite(MySprite* sprite, bool withUV2) : withUV2_(withUV2), sprite_(sprite) {
  engine::GameObject* object = sprite->gameObject();
  auto* filter = object->GetComponent<engine::MeshFilter>();
  if (filter == nullptr) filter = object->AddComponent<engine::MeshFilter>();
  mesh_ = filter->sharedMesh();
  if (mesh_ == nullptr) {
    mesh_ = std::make_shared<engine::Mesh>();
    filter->SetSharedMesh(mesh_);
  }
  auto* renderer = object->GetComponent<engine::MeshRenderer>();
  if (renderer == nullptr) renderer = object->AddComponent<engine::MeshRenderer>();
  // Nothing is drawn until UpdateMaterial has set a material and switches the renderer on again.
  renderer->SetEnabled(false);
  meshRenderer_ = renderer;
}

void MeshForSprite::ChangeGrid() {
  sprite_->localShared = true;
  sprite_->ownLocal.clear();
  // This drops colours and UVs along with the old grid; they return through Refresh, which needs
  // their dirty flags set.
  mesh_->Clear();
  std::vector<int32_t> triangles;
  BatchForSprite::AddGridTriangles(0, sprite_->GridX(), sprite_->GridY(), triangles);
  mesh_->SetVertices(sprite_->Vertices());
  mesh_->SetTriangles(std::span<const int32_t>(triangles), 0);
}

void MeshForSprite::Refresh() {
  if (sprite_->ColorDirty()) mesh_->SetColors(sprite_->Colors());
  if (sprite_->UVDirty()) {
    mesh_->SetUV(sprite_->UVs());
    // The second set is sized by the UV count, so it is rebuilt together with the UVs and not
    // otherwise.
    if (withUV2_) {
      BuildTrimUV2();
      mesh_->SetUV2(uv2s_);
    }
  }
}

void MeshForSprite::UpdateLocalMatrix() {
  mesh_->SetVertices(sprite_->Vertices());
  mesh_->RecalculateBounds();
}

void MeshForSprite::UpdateMaterial() {
  engine::MeshRenderer* renderer = meshRenderer_.get();
  if (renderer == nullptr) return;
  renderer->SetSharedMaterial(SpriteManager::Instance()->GetMaterial(
      sprite_->Res(), sprite_->ShaderName().value_or(std::string()), sprite_->QueueOffset()));
  renderer->SetEnabled(true);
}

// Only the mesh goes; the filter and the renderer stay on the object.
void MeshForSprite::Destroy() {
  if (mesh_ != nullptr) engine::Object::Destroy(mesh_.get());
}

void MeshForSprite::BuildTrimUV2() {
  const ImageRes* image = sprite_->Res().get();
  // Sized before the image check, so without an image there is still one zero entry per vertex.
  uv2s_.assign(sprite_->UVs().size(), engine::Vector2());
  if (image == nullptr) return;
  // Margins relative to the untrimmed image (not the whole atlas texture), so the set spans 0 to 1 over it.
  const float w = static_cast<float>(image->OriginWidth());
  const float h = static_cast<float>(image->OriginHeight());
  const float padL = static_cast<float>(image->PaddingLeft()) / w;
  const float padR = static_cast<float>(image->PaddingRight()) / w;
  const float padT = static_cast<float>(image->PaddingTop()) / h;
  const float padB = static_cast<float>(image->PaddingBottom()) / h;
  const int32_t gx = sprite_->GridX();
  const int32_t gy = sprite_->GridY();
  for (int32_t i = 0; i <= gy; ++i) {
    for (int32_t j = 0; j <= gx; ++j) {
      const size_t k = static_cast<size_t>(j + i * (gx + 1));
      if (k >= uv2s_.size()) continue;
      // With a width of 100, margins of 10 left and 20 right and two columns, u takes the values
      // 0.1, 0.45 and 0.8. Row 0 starts at the bottom margin, so rows count upwards.
      uv2s_[k] = engine::Vector2(padL + (1.0f - padR - padL) * static_cast<float>(j) / gx,
                                 padB + (1.0f - padT - padB) * static_cast<float>(i) / gy);
    }
  }
}

}  // namespace Vantor::Sprites
