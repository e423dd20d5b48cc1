#pragma once
// Base of the island map's run-time meshes (ground, grid overlay, water): one dynamic mesh on the object's
// mesh filter, rebuilt for the terrain root's window by MoveTo. Vertices are stored relative to the root's
// scene position at the last reset.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace engine {
class MeshFilter;
class MeshRenderer;
}  // namespace engine

class Terrian;

class DynamicMesh : public engine::Behaviour {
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
  engine::Ref<Terrian> terrain;
  float uvScale = 1.0f;
  int32_t rows = 0;
  int32_t cols = 0;

  // Stores the values, takes the object's mesh filter (added when missing) and renderer, makes the mesh.
  void Initiate(float uvScale, Terrian* terrain, int32_t rows, int32_t cols, int32_t subdivision);
  virtual void OnInitiated() {}
  virtual void MoveTo(int32_t originCol, int32_t originRow) = 0;
  virtual void ResetMesh(int32_t originCol, int32_t originRow);

  void OnDestroy() override;

 protected:
  // Appends q0, q2, q1, q1, q2, q3 of the scratch quad.
  static void AddQuadTriangles(std::vector<uint32_t>& list);
  // (x, z), (x + 1, z), (x, z + 1), (x + 1, z + 1). Shared by every mesh; main thread only.
  static inline std::array<uint32_t, 4> quad{};
  Terrian* Root() const { return terrain.get(); }
};
