/*
 * Feeds one sprite's vertices, UVs, colours and triangles into a shared batch. Refresh drives it:
 * it obtains a group if there is none, brings the world positions up to date and tells the group
 * which streams changed. The Fill methods copy whole streams to the item's place in the batch
 * arrays. The transform's changed flag and pendingPositions_ together carry the news of a move
 * from UpdateVertices to the next Refresh.
 */
#include "visuals/BatchForSprite.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "visuals/MySprite.h"
#include "visuals/SpriteManager.h"

namespace Vantor::Sprites {

namespace {

// Copies the whole stream of the sprite into the batch's array from the item's start index.
template <class T>
void CopyInto(std::span<const T> from, std::span<T> to, int start) {
  // A negative start copies nothing, and the copy stops at the end of the target: 9 elements at
  // start 10 into an array of 12 write only 2.
  if (start < 0) return;
  const size_t s = static_cast<size_t>(start);
  if (s >= to.size()) return;
  const size_t n = std::min(from.size(), to.size() - s);
  std::copy_n(from.begin(), n, to.begin() + static_cast<std::ptrdiff_t>(s));
}

}  // namespace

BatchForSprite::BatchForSprite(MySprite* sprite) : sprite_(sprite) {}

int BatchForSprite::Segments() const { return sprite_->Segments(); }

void BatchForSprite::FillVertices(std::span<engine::Vector3> positions) {
  CopyInto<engine::Vector3>(sprite_->Vertices(), positions, StartIndex());
}

void BatchForSprite::FillUVs(std::span<engine::Vector2> uvs) {
  CopyInto<engine::Vector2>(sprite_->UVs(), uvs, StartIndex());
}

void BatchForSprite::FillColor(std::span<engine::Color> colors) {
  CopyInto<engine::Color>(sprite_->Colors(), colors, StartIndex());
}

void BatchForSprite::AddGridTriangles(int32_t start, int32_t gx, int32_t gy, std::vector<int32_t>& triangles) {
  // Rows are gx + 1 vertices apart. With start 0, gx 2 and gy 1 the first cell gives 0, 3, 1 and
  // 1, 3, 4.
  auto v = [start, gx](int32_t j, int32_t i) { return start + j + i * (gx + 1); };
  for (int32_t i = 0; i < gy; ++i) {
    for (int32_t j = 0; j < gx; ++j) {
      triangles.insert(triangles.end(),
                       {v(j, i), v(j, i + 1), v(j + 1, i), v(j + 1, i), v(j, i + 1), v(j + 1, i + 1)});
    }
  }
}

void BatchForSprite::AddTriangles(std::vector<int32_t>& triangles) {
  AddGridTriangles(StartIndex(), sprite_->GridX(), sprite_->GridY(), triangles);
}

void BatchForSprite::ChangeGrid() {
  // The item's size changes with the grid: it leaves and rejoins with the next refresh.
  if (RectsGroup* group = group_.get()) group->RemoveItem(this);
  sprite_->localShared = false;
  sprite_->ownLocal.assign(sprite_->vertices.size(), engine::Vector3());
}

void BatchForSprite::Refresh() {
  // A batch destroyed under the sprite (a scene load while the sprite survives): ask the factory again.
  if (!group_) UpdateMaterial();
  // UpdateVertices must be the left operand so that it runs even when a move is already pending.
  const bool changed = UpdateVertices() || pendingPositions_;
  pendingPositions_ = false;
  if (RectsGroup* group = group_.get()) {
    group->RefreshItem(this, changed, sprite_->UVDirty(), sprite_->ColorDirty(), false);
  }
}

bool BatchForSprite::UpdateVertices() {
  engine::Transform* t = sprite_->transform();
  if (!t->hasChanged()) return false;
  const engine::Matrix4x4& m = t->localToWorldMatrix();
  std::span<engine::Vector3> local = sprite_->LocalVertices();
  std::span<engine::Vector3> world = sprite_->Vertices();
  const size_t n = std::min(local.size(), world.size());
  for (size_t k = 0; k < n; ++k) world[k] = m.MultiplyPoint3x4(local[k]);
  // Clearing the flag makes the next call return false, so pendingPositions_ has to remember the
  // move for Refresh.
  t->SetHasChanged(false);
  pendingPositions_ = true;
  return true;
}

void BatchForSprite::UpdateMaterial() {
  // Leave the old group while group_ still refers to it; after the reset it could not be reached.
  if (RectsGroup* group = group_.get()) group->RemoveItem(this);
  group_.Reset();
  group_ = SpriteManager::Instance()->GetRectsGroup(sprite_->Res(), sprite_->ShaderName().value_or(std::string()),
                                                    sprite_->QueueOffset());
}

void BatchForSprite::Destroy() {
  if (RectsGroup* group = group_.get(); group != nullptr && IsInGroup()) group->RemoveItem(this);
}

void BatchForSprite::Disable() { Destroy(); }

}  // namespace Vantor::Sprites
