#pragma once
// A batch: one mesh per material whose streams are the concatenated vertex ranges of its items (IRects).
// Items join, refill the streams that changed, and leave; removals are compacted and the mesh is uploaded
// at most once per frame, in the late update. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "visuals/IRects.h"

class RectsGroup : public engine::Behaviour {
 public:
  // A group of the bundle material of that name (not owned). Without such a material the group is made
  // anyway, named after the requested name, and draws with the renderer's error shader.
  static RectsGroup* Create(std::string_view materialName, bool hasUV, bool hasColor, bool hasUV2);
  // A new object "batch_" + the material's name with the group on it; the mesh is made with the first item.
  static RectsGroup* CreateGroup(std::shared_ptr<engine::Material> material, bool ownsMaterial, bool hasUV,
                                 bool hasColor, bool hasUV2);

  // Adds the item at the end (refilling all its streams); nothing for an item with Segments <= 0 or
  // one already in a group.
  void AddItem(IRects* item);
  // Takes the item out; its range is reclaimed at the next late update.
  void RemoveItem(IRects* item);
  // Lets the item rewrite the flagged streams; adds an item that is in no group.
  void RefreshItem(IRects* item, bool positions, bool uvs, bool colors, bool uv2s);

  // Destroys the group's object (mesh and owned material go with it).
  void Destroy();
  bool active() const;
  void SetActive(bool active);
  const std::shared_ptr<engine::Material>& Material() const { return material; }
  bool HasNormal() const { return hasNormal; }
  void SetHasNormal(bool hasNormal);

  // State, for the items' owners and tests.
  int VertexCount() const { return vertexCount; }
  int Capacity() const { return static_cast<int>(vertices.size()); }
  std::span<const engine::Vector3> Vertices() const { return vertices; }
  std::span<const engine::Vector2> UVs() const { return uvs; }
  std::span<const engine::Vector2> UV2s() const { return uv2s; }
  std::span<const engine::Color> Colors() const { return colors; }
  std::span<const int32_t> Triangles() const { return triangles; }
  std::span<IRects* const> Items() const { return items; }
  bool IsDirty() const { return dirty; }
  bool NeedsCompact() const { return needsCompact; }
  const std::shared_ptr<engine::Mesh>& GetMesh() const { return mesh; }
  bool OwnsMaterial() const { return ownsMaterial; }

  // The upload step.
  void LateUpdate() override;
  void OnDestroy() override;
  ~RectsGroup() override;

 private:
  void CreateMesh();
  void EnsureCapacity();
  void CompactItems();
  void Upload();
  void DetachItems();

  std::shared_ptr<engine::Material> material;
  bool ownsMaterial = false;
  engine::Ref<engine::MeshFilter> meshFilter;
  std::shared_ptr<engine::Mesh> mesh;
  int vertexCount = 0;
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uvs;   // kept only when hasUV
  std::vector<engine::Vector2> uv2s;  // kept only when hasUV2
  std::vector<engine::Color> colors;  // kept only when hasColor
  std::vector<int32_t> triangles;
  std::vector<IRects*> items;
  bool dirty = false;
  bool needsCompact = false;
  bool hasUV = false;
  bool hasUV2 = false;
  bool hasColor = false;
  bool hasNormal = false;
};
