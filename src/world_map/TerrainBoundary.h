#pragma once
// One territory border on the island map: an area band mesh on this object and an outline strip mesh on a
// child made from "TerrianOutline.prefab", built from the scripts' closed outlines by a BoundaryCoroutine
// on a pool thread and uploaded by a routine of this component. One build at a time; outlines given
// meanwhile wait, and only the last ones given are built.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "foundation/StringBytes.h"
#include "world_map/BoundaryCoroutine.h"

class TerrianMesh;

class TerrainBoundary : public engine::Behaviour {
 public:
  static constexpr std::string_view kOutlineAsset = "TerrianOutline.prefab";

  engine::Ref<engine::MeshRenderer> areaRenderer;
  std::shared_ptr<engine::Mesh> areaMesh;
  engine::Ref<engine::MeshRenderer> outlineRenderer;
  std::shared_ptr<engine::Mesh> outlineMesh;
  std::shared_ptr<engine::Material> outlineMaterial;
  std::optional<std::vector<Vantor::StringBytes>> pendingOutlines;
  std::shared_ptr<Vantor::BoundaryCoroutine> builder = std::make_shared<Vantor::BoundaryCoroutine>();
  engine::Color Color = engine::Color::white;

  // Sets up the builder, the two meshes and the outline child, and starts the upload routine.
  void Setup(TerrianMesh* ground, float bandWidth, float jitter, int32_t divisions, float insideThick);
  // Shows the border and keeps the outlines for the next build (replacing any still waiting).
  void InitiateByBytes(std::vector<Vantor::StringBytes> outlines);
  // Outline width and texture U step for the next build, and the outline texture (through ResManager).
  void ChangeLine(float insideThick, float uGap, std::string_view textureName);
  bool Visible() const;
  void SetVisible(bool visible);
  // Builds finished and uploaded so far.
  int32_t uploads() const { return uploads_; }

  // Drops the meshes and the outline material and cancels a running build.
  void OnDestroy() override;

 private:
  engine::Routine UploadLoop();
  void Upload();

  int32_t uploads_ = 0;
};
