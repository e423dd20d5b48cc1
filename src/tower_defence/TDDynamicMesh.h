#pragma once
// Base of the battlefield's meshes: a component that owns one frequently changing mesh shown through the
// mesh filter and renderer of its object, rebuilt by its subclasses.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
class Mesh;
}  // namespace engine

class TDTerrain;

class TDDynamicMesh : public engine::Behaviour {
 public:
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uvs;
  std::vector<int32_t> indices;
  engine::Vector3 terrainPos;  // the terrain's position at the last reset
  int vertexCount = 0;

  // Stores the terrain, takes the filter and renderer, makes the mesh and calls OnInitiated.
  void Initiate(TDTerrain* owner);
  virtual void OnInitiated() {}
  virtual void MoveTo() {}
  virtual void ResetMesh();

  void OnDestroy() override;

  const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }
  TDTerrain* terrain() const { return terrain_.get(); }
  engine::MeshRenderer* meshRenderer() const { return meshRenderer_.get(); }

 protected:
  // Appends q0, q2, q1, q1, q2, q3 of the scratch quad.
  static void AddQuadTriangles(std::vector<int32_t>& list);
  // The quad being emitted: (x, z), (x + 1, z), (x, z + 1), (x + 1, z + 1). Shared by all instances.
  static inline std::array<int32_t, 4> quad{};

  engine::Ref<TDTerrain> terrain_;
  engine::Ref<engine::MeshFilter> meshFilter_;
  engine::Ref<engine::MeshRenderer> meshRenderer_;
  std::shared_ptr<engine::Mesh> mesh_;
};
