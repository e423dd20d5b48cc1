#pragma once
// Common base of the island and zoned run-time meshes over their terrain root: one dynamic mesh on the
// object's mesh filter, rebuilt for the root's window by MoveTo. Vertices are stored relative to the root's
// scene position at the last reset. Main thread only.
//
// Members touch the root type only in their bodies, so each instantiation is made once, explicitly, in the
// .cpp of the class deriving from it (where the root is complete); its header declares it extern.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

template <class RootT>
class TerrainMeshBase : public engine::Behaviour {
 public:
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uvs;
  std::vector<uint32_t> indices;
  engine::Vector3 terrainPos;
  int32_t vertexCount = 0;
  int32_t subdivision = 1;
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  std::shared_ptr<engine::Mesh> mesh;
  engine::Ref<RootT> terrain;
  float uvScale = 1.0f;
  int32_t rows = 0;  // extent along z
  int32_t cols = 0;  // extent along x

  // Stores the values, takes the object's mesh filter (added when missing) and renderer, makes the mesh.
  void Initiate(float uvScale, RootT* terrain, int32_t rows, int32_t cols, int32_t subdivision);
  virtual void OnInitiated() {}
  virtual void MoveTo(int32_t col, int32_t row) = 0;
  // Clears the mesh and stores the root's scene position.
  virtual void ResetMesh(int32_t col, int32_t row);

  void OnDestroy() override;

 protected:
  // Appends q0, q2, q1, q1, q2, q3 of the scratch quad.
  static void AddQuadTriangles(std::vector<uint32_t>& list);
  // (x, z), (x + 1, z), (x, z + 1), (x + 1, z + 1). Shared by the meshes of one root type; main thread only.
  static inline std::array<uint32_t, 4> quad{};
  RootT* Root() const { return terrain.get(); }

  // Lengthens a stream by n (room doubled when it runs out) and answers where the new items start.
  template <class V>
  static auto* GrowBy(size_t n, V& v) {
    const size_t base = v.size();
    if (v.capacity() < base + n) v.reserve(std::max(v.capacity() * 2, base + n));
    v.resize(base + n);
    return v.data() + base;
  }

  // Copies count indices of previous vertices from `from` to `to` with their numbers in this build: a vertex
  // met for the first time (map entry < 1) gets `next` and goes on the queue `fresh`; map holds number + 1.
  // Indices of no previous vertex (oldCount or more) are dropped. Returns how many were written. Quads come as
  // q0 q2 q1 q1 q2 q3: taken whole, their four distinct vertices are looked up at once instead of each
  // repeat waiting on the store before it, which gives the same numbers in the same order.
  // Inlined: the runs call it once per cell and list, mostly for a single quad.
  [[gnu::always_inline]] static size_t RenumberOldIndices(const uint32_t* from, size_t count, size_t oldCount,
                                                          int32_t* map, uint32_t* fresh, size_t& pending,
                                                          int32_t& next, uint32_t* to) {
    size_t w = 0, i = 0;
    auto one = [&](uint32_t o) {
      const int32_t mapped = map[o];
      const bool isNew = mapped < 1;
      const int32_t id = isNew ? next : mapped - 1;
      map[o] = id + 1;
      fresh[pending] = o;
      pending += isNew;
      next += isNew;
      return static_cast<uint32_t>(id);
    };
    while (i + 6 <= count) {
      const uint32_t q0 = from[i], q2 = from[i + 1], q1 = from[i + 2], q3 = from[i + 5];
      const bool quadShape = from[i + 3] == q1 && from[i + 4] == q2 && q0 != q1 && q0 != q2 && q0 != q3 &&
                             q1 != q2 && q1 != q3 && q2 != q3;
      if (!quadShape || q0 >= oldCount || q1 >= oldCount || q2 >= oldCount || q3 >= oldCount) break;
      uint32_t n0, n1, n2, n3;
      const int32_t m0 = map[q0], m1 = map[q1], m2 = map[q2], m3 = map[q3];
      if ((m0 >= 1) & (m1 >= 1) & (m2 >= 1) & (m3 >= 1)) {  // all numbered already: nothing to store
        n0 = static_cast<uint32_t>(m0 - 1);
        n1 = static_cast<uint32_t>(m1 - 1);
        n2 = static_cast<uint32_t>(m2 - 1);
        n3 = static_cast<uint32_t>(m3 - 1);
      } else {
        n0 = one(q0);
        n2 = one(q2);
        n1 = one(q1);
        n3 = one(q3);
      }
      to[w] = n0;
      to[w + 1] = n2;
      to[w + 2] = n1;
      to[w + 3] = n1;
      to[w + 4] = n2;
      to[w + 5] = n3;
      w += 6;
      i += 6;
    }
    for (; i < count; ++i) {
      const uint32_t o = from[i];
      if (o >= oldCount) continue;
      to[w++] = one(o);
    }
    return w;
  }

  // Texture coordinates of the scene point (x, z) for a window whose texture is shifted by (offsetU, offsetV).
  engine::Vector2 GroundUVAt(float x, float z, int32_t offsetU, int32_t offsetV) const {
    return {x * uvScale + static_cast<float>(offsetU), z * uvScale + static_cast<float>(offsetV)};
  }
  // The texture shift for a window origin, in whole steps so the texture does not swim while scrolling.
  int32_t UVOffsetFor(int32_t origin, float scaledCellSize, int32_t step) const {
    return step * (engine::Mathf::SaturatingToInt(-static_cast<float>(origin) * scaledCellSize * uvScale) / step);
  }
};

template <class RootT>
void TerrainMeshBase<RootT>::Initiate(float scale, RootT* root, int32_t rowCount, int32_t colCount,
                                      int32_t subdiv) {
  uvScale = scale;
  terrain = root;
  rows = rowCount;
  cols = colCount;
  subdivision = subdiv;
  engine::MeshFilter* filter = this->template GetComponent<engine::MeshFilter>();
  engine::GameObject* owner = this->gameObject();
  if (!filter && owner) filter = owner->AddComponent<engine::MeshFilter>();
  meshFilter = filter;
  meshRenderer = this->template GetComponent<engine::MeshRenderer>();
  mesh = std::make_shared<engine::Mesh>();
  mesh->MarkDynamic();
  if (filter) filter->SetSharedMesh(mesh);
  OnInitiated();
}

template <class RootT>
void TerrainMeshBase<RootT>::ResetMesh(int32_t /*col*/, int32_t /*row*/) {
  if (mesh) mesh->Clear(false);
  if (RootT* root = Root()) terrainPos = root->transform()->position();
}

template <class RootT>
void TerrainMeshBase<RootT>::OnDestroy() {
  if (engine::MeshFilter* filter = meshFilter.get(); filter && filter->sharedMesh() == mesh)
    filter->SetSharedMesh(nullptr);
  mesh.reset();
}

template <class RootT>
void TerrainMeshBase<RootT>::AddQuadTriangles(std::vector<uint32_t>& list) {
  // Element by element: the inlined fast path of push_back beats a range insert of six.
  for (const uint32_t v : {quad[0], quad[2], quad[1], quad[1], quad[2], quad[3]}) list.push_back(v);
}
