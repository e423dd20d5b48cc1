/*
 * Turns queued boundary outlines into two meshes, an area with three submeshes and an outline with
 * one. Setup creates the meshes, attaches them to their filters and starts the upload loop;
 * InitiateByBytes only leaves outlines for that loop to pick up. The loop hands them to the shared
 * builder, waits for its finished flag and copies the resulting arrays into the meshes. OnDestroy
 * raises the builder's canceled flag, which keeps a loop resuming from its wait from uploading.
 */
#include "world_map/TerrainBoundary.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Texture2D.h"
#include "resources/BundleManager.h"
#include "resources/ResManager.h"
#include "world_map/TerrianMesh.h"

namespace {

// Reuses the object's filter or adds one; a null object gives null, so callers check the result.
engine::MeshFilter* FilterOf(engine::GameObject* object) {
  if (!object) return nullptr;
  if (auto* filter = object->GetComponent<engine::MeshFilter>()) return filter;
  return object->AddComponent<engine::MeshFilter>();
}

std::shared_ptr<engine::Mesh> NewDynamicMesh() {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->MarkDynamic();
  return mesh;
}

// A submesh without triangles still gets one, degenerate, so that every submesh exists.
void SetSubmesh(engine::Mesh& mesh, const std::vector<uint32_t>& list, int submesh) {
  static const std::vector<uint32_t> degenerate = {0, 0, 0};
  // Both choices are const lvalues, so no list is copied and the span points at storage that
  // outlives the call. The stand-by triangle uses index 0 three times and therefore needs at least
  // one vertex in the mesh.
  mesh.SetTriangles(std::span<const uint32_t>(list.empty() ? degenerate : list), submesh);
}

}  // namespace

void TerrainBoundary::Setup(TerrianMesh* ground, float bandWidth, float jitter, int32_t divisions,
                            float insideThick) {
  if (builder) builder->Setup(ground, bandWidth, jitter, divisions, insideThick);
  areaMesh = NewDynamicMesh();
  if (engine::MeshFilter* filter = FilterOf(gameObject())) filter->SetSharedMesh(areaMesh);
  areaRenderer = GetComponent<engine::MeshRenderer>();

  outlineMesh = NewDynamicMesh();
  auto prefab = BundleManager::Instance().GetAsset<engine::ObjectTemplate>(kOutlineAsset);
  engine::GameObject* child = prefab ? prefab->Instantiate(transform()) : nullptr;
  if (child) {
    if (engine::MeshFilter* filter = FilterOf(child)) filter->SetSharedMesh(outlineMesh);
    outlineRenderer = child->GetComponent<engine::MeshRenderer>();
  } else {
    engine::Log::Warning("TerrainBoundary: no object template " + std::string(kOutlineAsset));
  }
  // Started last, so that the loop's first pass finds both meshes in place.
  StartCoroutine(UploadLoop());
}

void TerrainBoundary::InitiateByBytes(std::vector<Vantor::StringBytes> outlines) {
  SetVisible(true);
  // Overwrites outlines the loop has not taken yet: of several calls made during one build, only
  // the last is built afterwards.
  pendingOutlines = std::move(outlines);
}

void TerrainBoundary::ChangeLine(float insideThick, float uGap, std::string_view textureName) {
  // These values go to the builder only; meshes already uploaded are not rebuilt here, while the
  // texture below is set at once.
  if (builder) {
    builder->insideThick = insideThick;
    builder->LineUGap = uGap;
  }
  engine::MeshRenderer* renderer = outlineRenderer.get();
  if (!renderer) return;
  outlineMaterial = renderer->material();
  ResManager* res = ResManager::Instance();
  if (outlineMaterial && res) outlineMaterial->SetMainTexture(res->GetTexture(textureName));
}

// The area renderer alone decides the answer, and a missing one counts as hidden.
bool TerrainBoundary::Visible() const {
  const engine::MeshRenderer* renderer = areaRenderer.get();
  return renderer && renderer->enabled();
}

void TerrainBoundary::SetVisible(bool visible) {
  if (Visible() == visible) return;
  if (engine::MeshRenderer* renderer = areaRenderer.get()) renderer->SetEnabled(visible);
  if (engine::MeshRenderer* renderer = outlineRenderer.get()) renderer->SetEnabled(visible);
}

void TerrainBoundary::OnDestroy() {
  areaMesh.reset();
  outlineMesh.reset();
  outlineMaterial.reset();
  // The flag is set before the reference is dropped, because the upload loop may hold its own
  // reference and checks the flag after its wait.
  if (builder) builder->canceled.store(true, std::memory_order_release);
  builder.reset();
}

engine::Routine TerrainBoundary::UploadLoop() {
  while (true) {
    if (pendingOutlines && builder) {
      std::vector<Vantor::StringBytes> outlines = std::move(*pendingOutlines);
      // A moved-from optional still holds a value, so without the reset the next pass would start
      // another build from the emptied list.
      pendingOutlines.reset();
      // The local reference keeps the builder alive across the wait even if OnDestroy resets the
      // member meanwhile.
      std::shared_ptr<Vantor::BoundaryCoroutine> build = builder;
      build->Start(std::move(outlines), Color);
      co_await engine::WaitUntil([build] { return build->finished.load(std::memory_order_acquire); });
      // Upload dereferences the builder member, which is null once OnDestroy has run, so the
      // canceled check must come first.
      if (!build->canceled.load(std::memory_order_acquire)) Upload();
    }
    // Reached on idle passes too; without it a loop with nothing pending would spin without
    // yielding.
    co_await engine::NextFrame{};
  }
}

void TerrainBoundary::Upload() {
  const Vantor::BoundaryCoroutine& b = *builder;
  if (areaMesh) {
    // Old contents go first, so that earlier triangles do not refer to vertices a smaller build no
    // longer has.
    areaMesh->Clear(false);
    areaMesh->SetSubMeshCount(3);
    // The degenerate triangle needs a vertex to stand on.
    static const std::vector<engine::Vector3> origin = {engine::Vector3()};
    static const std::vector<engine::Vector2> originUV = {engine::Vector2()};
    static const std::vector<engine::Color> originColor = {engine::Color()};
    // The vertices decide for all three arrays, which keeps positions, UVs and colors at one entry
    // each when the build is empty.
    const bool none = b.areaVertices.empty();
    areaMesh->SetVertices(none ? origin : b.areaVertices);
    areaMesh->SetUV(none ? originUV : b.areaUVs);
    areaMesh->SetColors(none ? originColor : b.areaColors);
    for (int k = 0; k < 3; ++k) SetSubmesh(*areaMesh, b.areaIndices[static_cast<size_t>(k)], k);
    // Normals are derived from the triangles, so this has to follow the three submeshes.
    areaMesh->RecalculateNormals();
  }
  if (outlineMesh) {
    outlineMesh->Clear(false);
    outlineMesh->SetSubMeshCount(1);
    static const std::vector<engine::Vector3> origin = {engine::Vector3()};
    static const std::vector<engine::Vector2> originUV = {engine::Vector2()};
    static const std::vector<engine::Color> originColor = {engine::Color()};
    const bool none = b.outlineVertices.empty();
    outlineMesh->SetVertices(none ? origin : b.outlineVertices);
    outlineMesh->SetUV(none ? originUV : b.outlineUVs);
    outlineMesh->SetColors(none ? originColor : b.outlineColors);
    SetSubmesh(*outlineMesh, b.outlineIndices, 0);
  }
  ++uploads_;
}
