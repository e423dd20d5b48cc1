#pragma once
// Base of the zoned map's run-time meshes (ground and grid overlay): one dynamic mesh on the object's mesh
// filter, rebuilt for the terrain root's window by MoveTo. Vertices are stored relative to the root's scene
// position at the last reset. Main thread only.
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

class MyTerrian;

class MyDynamicMesh : public engine::Behaviour {
 public:
  static constexpr int32_t ControlScale = 5;  // the UV offset step

  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uvs;
  std::vector<uint32_t> indices;
  engine::Vector3 terrainPos;
  int32_t vertexCount = 0;
  float uvScale = 1.0f;
  engine::Ref<MyTerrian> terrain;
  int32_t rows = 0;  // extent along z
  int32_t cols = 0;  // extent along x
  int32_t subdivision = 1;
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  std::shared_ptr<engine::Mesh> mesh;

  // Stores the values, takes the object's mesh filter (added when missing) and renderer, makes the mesh.
  void Initiate(float uvScale, MyTerrian* terrain, int32_t rows, int32_t cols, int32_t subdivision);
  virtual void OnInitiated() {}
  virtual void MoveTo(int32_t col, int32_t row) = 0;
  // Clears the mesh and stores the root's scene position.
  virtual void ResetMesh(int32_t col, int32_t row);

  void OnDestroy() override;

 protected:
  // Appends q0, q2, q1, q1, q2, q3 of the scratch quad.
  static void AddQuadTriangles(std::vector<uint32_t>& list);
  // (x, z), (x + 1, z), (x, z + 1), (x + 1, z + 1). Shared by both meshes; main thread only.
  static inline std::array<uint32_t, 4> quad{};
  MyTerrian* Root() const { return terrain.get(); }
};
