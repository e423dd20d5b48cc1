/*
 * Builds the grid from shared corner points and runs its fades as a small state machine. MoveTo
 * resets the buffers, fills them through VertexAt and uploads them to the mesh. FadeIn, FadeOut
 * and Hide set the status, which Update then advances by frame time.
 */
#include "tower_defence/TDGridMesh.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tower_defence/TDTerrain.h"

void TDGridMesh::ResetMesh() {
  TDDynamicMesh::ResetMesh();
  // Must be emptied together with the vertices, or a remembered point would return an index into
  // the old list.
  vertexIndex_.clear();
  vertices.clear();
  uvs.clear();
  indices.clear();
  vertexCount = 0;
}

int TDGridMesh::VertexAt(int x, int z) {
  // z fills the high 32 bits and x the low ones; the unsigned cast keeps a negative x from
  // spreading its sign over z.
  const int64_t key = (static_cast<int64_t>(z) << 32) ^ static_cast<uint32_t>(x);
  auto [it, fresh] = vertexIndex_.try_emplace(key, vertexCount);
  if (fresh) {
    vertices.emplace_back(static_cast<float>(x), 0.0f, static_cast<float>(z));
    uvs.emplace_back(static_cast<float>(x), static_cast<float>(z));
    ++vertexCount;
  }
  return it->second;
}

void TDGridMesh::MoveTo() {
  if (mesh_ == nullptr || !terrain_) return;
  ResetMesh();
  const int width = terrain_->mapWidth;
  const int height = terrain_->mapHeight;
  for (int x = 0; x < width; ++x) {
    for (int z = 0; z < height; ++z) {
      // Neighbouring cells share corners: a 2 by 1 map gives 6 vertices and 12 indices.
      quad[0] = VertexAt(x, z);
      quad[1] = VertexAt(x + 1, z);
      quad[2] = VertexAt(x, z + 1);
      quad[3] = VertexAt(x + 1, z + 1);
      AddQuadTriangles(indices);
    }
  }
  mesh_->SetVertices(vertices);
  mesh_->SetUV(uvs);
  mesh_->SetTriangles(std::span<const int32_t>(indices), 0);
  mesh_->RecalculateNormals();
}

void TDGridMesh::SetAlpha(float t) {
  auto* renderer = meshRenderer_.get();
  if (renderer == nullptr) return;
  auto material = renderer->sharedMaterial();
  if (material == nullptr) return;
  material->SetColor("_Color", engine::Color(99 / 255.0f, 236 / 255.0f, 45 / 255.0f, std::max(t, 0.1f) * kAlphaFactor));
}

void TDGridMesh::FadeIn(float time) {
  // Stored in every status, so a call while the grid is visible renews the time without restarting
  // the fade.
  showTime = time;
  if (status == Status::Hiding || status == Status::FadeOut) {
    status = Status::FadeIn;
    fadeTimer = kFadeTime;
    SetAlpha(0);
    gameObject()->SetActive(true);
  }
}

void TDGridMesh::FadeOut() {
  if (status == Status::FadeIn || status == Status::Showing) {
    status = Status::FadeOut;
    fadeTimer = kFadeTime;
  }
}

void TDGridMesh::Hide() {
  status = Status::Hiding;
  fadeTimer = 0;
  gameObject()->SetActive(false);
}

void TDGridMesh::Update() {
  const float dt = engine::Time::deltaTime();
  switch (status) {
    case Status::FadeIn:
      fadeTimer -= dt;
      if (fadeTimer > 0) {
        // With 0.075 of the 0.3 seconds left, t is 0.75 and the alpha 0.45.
        SetAlpha(1 - fadeTimer / kFadeTime);
      } else {
        SetAlpha(1);
        status = Status::Showing;
      }
      break;
    case Status::FadeOut:
      fadeTimer -= dt;
      if (fadeTimer > 0) {
        SetAlpha(fadeTimer / kFadeTime);
      } else {
        status = Status::Hiding;
        gameObject()->SetActive(false);
      }
      break;
    case Status::Showing:
      // Counts down only after the fade-in has ended, so the fade does not use up show time.
      if (showTime > 0) {
        showTime -= dt;
        if (showTime <= 0) {
          status = Status::FadeOut;
          fadeTimer = kFadeTime;
        }
      }
      break;
    case Status::Hiding:
      break;
  }
}
