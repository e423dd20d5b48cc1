/*
 * Stores a centre and half sizes and writes them as four corners when the group asks for
 * positions.
 */
#include "visuals/RectsMesh.h"

#include "engine/core/GameObject.h"

RectsMesh::RectsMesh(std::string_view materialName) : group_(RectsGroup::Create(materialName, false, false, false)) {}

void RectsMesh::Add(float cx, float cy, float cz, float width, float height) {
  x = cx;
  y = cy;
  z = cz;
  halfWidth = width * 0.5f;
  halfDepth = height * 0.5f;
  // RefreshItem adds the quad while its start index is negative. After Destroy only the numbers
  // are stored.
  if (RectsGroup* group = group_.get()) group->RefreshItem(this, true, false, false, false);
}

void RectsMesh::Destroy() {
  if (RectsGroup* group = group_.get()) group->Destroy();
  group_.Reset();
}

void RectsMesh::FillVertices(std::span<engine::Vector3> positions) {
  const size_t s = static_cast<size_t>(StartIndex());
  // Pairs run left to right, lower z first, to fit the strip order of AddTriangles.
  positions[s] = {x - halfWidth, y, z - halfDepth};
  positions[s + 1] = {x + halfWidth, y, z - halfDepth};
  positions[s + 2] = {x - halfWidth, y, z + halfDepth};
  positions[s + 3] = {x + halfWidth, y, z + halfDepth};
}
