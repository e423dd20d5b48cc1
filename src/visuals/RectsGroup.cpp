/*
 * Packs the vertex ranges of many items into shared arrays and uploads them as one mesh. An item's
 * start index is both its place in the arrays and its membership mark, with -1 meaning outside.
 * Adding and refreshing write straight into the arrays and set the dirty flag, while removing only
 * requests compaction. LateUpdate then closes the gaps and uploads, in that order. Items are held
 * as raw pointers that the group does not own.
 */
#include "visuals/RectsGroup.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "resources/BundleManager.h"
#include "visuals/Rects.h"

namespace {

// Neighbouring quads share a vertex pair: 3 segments need 4 pairs, so 8 vertices. Segments is read
// again at compaction, so it must stay the same while the item is in the group.
int RangeOf(const IRects* item) { return 2 * item->Segments() + 2; }

// Moves [from, from + count) to `to` (towards the front) in a stream, when the group keeps it.
template <class T>
void MoveBlock(std::vector<T>& stream, int from, int to, int count) {
  if (stream.empty() || count <= 0) return;
  // The two blocks may overlap; a forward copy works because `to` lies before `from`.
  std::copy(stream.begin() + from, stream.begin() + from + count, stream.begin() + to);
}

}  // namespace

RectsGroup* RectsGroup::Create(std::string_view materialName, bool hasUV, bool hasColor, bool hasUV2) {
  auto material = BundleManager::Instance().GetAsset<engine::Material>(materialName);
  if (material == nullptr) {
    // The loader has logged the miss; the batch is still named after what was asked for.
    RectsGroup* group = CreateGroup(nullptr, false, hasUV, hasColor, hasUV2);
    group->gameObject()->SetName("batch_" + std::string(materialName));
    return group;
  }
  return CreateGroup(std::move(material), false, hasUV, hasColor, hasUV2);
}

RectsGroup* RectsGroup::CreateGroup(std::shared_ptr<engine::Material> material, bool ownsMaterial, bool hasUV,
                                    bool hasColor, bool hasUV2) {
  engine::GameObject* object = engine::GameObject::Create("batch_" + (material ? material->name() : std::string()));
  auto* group = object->AddComponent<RectsGroup>();
  group->material = std::move(material);
  group->ownsMaterial = ownsMaterial;
  group->hasUV = hasUV;
  group->hasColor = hasColor;
  group->hasUV2 = hasUV2;
  return group;
}

void RectsGroup::CreateMesh() {
  auto* filter = gameObject()->AddComponent<engine::MeshFilter>();
  meshFilter = filter;
  mesh = std::make_shared<engine::Mesh>();
  mesh->MarkDynamic();
  filter->SetSharedMesh(mesh);
  auto* renderer = gameObject()->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(material);
  renderer->SetShadowCastingMode(engine::ShadowCastingMode::Off);
}

void RectsGroup::AddItem(IRects* item) {
  if (mesh == nullptr) CreateMesh();
  if (item == nullptr || item->Segments() <= 0 || item->StartIndex() >= 0) return;
  // Must come before AddTriangles, which reads the start index. It also keeps the RefreshItem call
  // below from coming back here, as that happens only for a negative index.
  item->SetStartIndex(vertexCount);
  items.push_back(item);
  if (auto* rects = dynamic_cast<Rects*>(item)) rects->joined_ = this;
  vertexCount += RangeOf(item);
  item->AddTriangles(triangles);
  if (static_cast<int>(vertices.size()) < vertexCount) EnsureCapacity();
  RefreshItem(item, true, hasUV, hasColor, hasUV2);
}

void RectsGroup::EnsureCapacity() {
  // Doubling keeps reallocations rare: from empty, 10 vertices give 2, 4, 8, then 16. Every kept
  // stream gets the same size because one start index serves them all.
  size_t c = vertices.size();
  while (c < static_cast<size_t>(vertexCount)) c = std::max<size_t>(c, 1) * 2;
  // resize keeps the old contents at the front; capacity never shrinks.
  vertices.resize(c);
  if (hasUV) uvs.resize(c);
  if (hasUV2) uv2s.resize(c);
  if (hasColor) colors.resize(c);
}

void RectsGroup::RemoveItem(IRects* item) {
  auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return;
  // Erasing keeps the other items in ascending start order, which compaction relies on.
  // vertexCount stays as it is, so an item added before the next late update goes behind the gap.
  items.erase(it);
  item->SetStartIndex(-1);
  if (auto* rects = dynamic_cast<Rects*>(item)) rects->joined_ = nullptr;
  needsCompact = true;
}

void RectsGroup::RefreshItem(IRects* item, bool positions, bool uvFlag, bool colorFlag, bool uv2Flag) {
  if (item == nullptr) return;
  if (item->StartIndex() < 0) {
    AddItem(item);
    return;
  }
  if (!positions && !uvFlag && !colorFlag && !uv2Flag) return;
  dirty = true;
  // Streams the group does not keep have no array to write into.
  if (positions) item->FillVertices(vertices);
  if (uvFlag && hasUV) item->FillUVs(uvs);
  if (colorFlag && hasColor) item->FillColor(colors);
  if (uv2Flag && hasUV2) item->FillUV2s(uv2s);
}

void RectsGroup::Destroy() {
  if (gameObject() != nullptr) engine::Object::Destroy(gameObject());
}

bool RectsGroup::active() const { return gameObject() != nullptr && gameObject()->activeSelf(); }

void RectsGroup::SetActive(bool value) {
  if (gameObject() != nullptr) gameObject()->SetActive(value);
}

void RectsGroup::SetHasNormal(bool value) {
  if (value == hasNormal) return;
  hasNormal = value;
  dirty = true;
}

void RectsGroup::LateUpdate() {
  // Compaction comes first because it sets dirty, so a removal alone still leads to an upload.
  if (needsCompact) {
    CompactItems();
    needsCompact = false;
  }
  if (!dirty) return;
  dirty = false;
  Upload();
}

void RectsGroup::Upload() {
  // Without a mesh no item was ever added: there is nothing to draw.
  if (mesh == nullptr) return;
  mesh->Clear();
  if (vertices.empty()) return;
  mesh->SetVertices(vertices);
  if (hasUV) mesh->SetUV(uvs);
  if (hasColor) mesh->SetColors(colors);
  if (hasUV2) mesh->SetUV2(uv2s);
  mesh->SetTriangles(std::span<const int32_t>(triangles), 0, false);
  mesh->RecalculateBounds();
  if (hasNormal) mesh->RecalculateNormals();
}

// Gives each item its new start, rebuilds the triangles, and moves items that lie back to back as
// one block. With one-segment items at 0, 4 and 8 and the middle one removed, the first run stays
// at 0 and the second moves 4 vertices from 8 to 4.
void RectsGroup::CompactItems() {
  vertexCount = 0;
  triangles.clear();
  size_t i = 0;
  while (i < items.size()) {
    const int runOldStart = items[i]->StartIndex();
    const int runNewStart = vertexCount;
    int runLength = 0;
    for (;;) {
      IRects* item = items[i];
      const int oldStart = item->StartIndex();
      const int range = RangeOf(item);
      item->SetStartIndex(vertexCount);
      vertexCount += range;
      runLength += range;
      item->AddTriangles(triangles);
      ++i;
      // Both starts compared are old ones: the next item has not been renumbered yet.
      if (i >= items.size() || items[i]->StartIndex() - oldStart != range) break;
    }
    if (runNewStart != runOldStart) {
      MoveBlock(vertices, runOldStart, runNewStart, runLength);
      MoveBlock(uvs, runOldStart, runNewStart, runLength);
      MoveBlock(colors, runOldStart, runNewStart, runLength);
      MoveBlock(uv2s, runOldStart, runNewStart, runLength);
    }
  }
  dirty = true;
}

void RectsGroup::OnDestroy() {
  DetachItems();
  if (mesh != nullptr) {
    engine::Object::Destroy(mesh.get());
    mesh.reset();
  }
  if (material != nullptr && ownsMaterial) engine::Object::Destroy(material.get());
}

// Covers a group that goes without OnDestroy; after OnDestroy the list is empty and this does
// nothing.
RectsGroup::~RectsGroup() { DetachItems(); }

void RectsGroup::DetachItems() {
  // Items outlive the batch: they are in no group from now on and may join another.
  for (IRects* item : items) {
    item->SetStartIndex(-1);
    if (auto* rects = dynamic_cast<Rects*>(item)) rects->joined_ = nullptr;
  }
  items.clear();
}
