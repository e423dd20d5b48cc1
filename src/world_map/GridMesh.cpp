/*
 * Builds the grid overlay for the terrain's current window and runs its fade. MoveTo resets the
 * mesh, asks the terrain about each visible tile, collects quads with shared corners and uploads
 * them at the end. Separately, FadeIn and FadeOut switch `status`, and Update carries the fade on
 * by frame time until the grid is fully shown or its object inactive.
 */
#include "world_map/GridMesh.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "world_map/Terrian.h"

// A call while the grid is fading in or showing only renews showTime. The object is activated here
// because Update, which advances the fade, runs only while it is active.
void GridMesh::FadeIn(float time) {
  showTime = time;
  if (status == Status::Hiding || status == Status::FadeOut) {
    status = Status::FadeIn;
    fadeTimer = kFadeTime;
    SetAlpha(0.0f);
    if (gameObject()) gameObject()->SetActive(true);
  }
}

void GridMesh::FadeOut() {
  if (status == Status::FadeIn || status == Status::Showing) {
    status = Status::FadeOut;
    fadeTimer = kFadeTime;
  }
}

void GridMesh::Update() {
  const float dt = engine::Time::deltaTime();
  switch (status) {
    case Status::Showing:
      // Counts only once the fade-in is over: FadeIn(2) gives 0.3 s of fading in, 2 s shown and
      // 0.3 s of fading out.
      if (showTime > 0.0f) {
        showTime -= dt;
        if (showTime <= 0.0f) FadeOut();
      }
      break;
    case Status::FadeOut:
      fadeTimer -= dt;
      if (fadeTimer > 0.0f) {
        SetAlpha(fadeTimer / kFadeTime);
      } else {
        status = Status::Hiding;
        if (gameObject()) gameObject()->SetActive(false);
      }
      break;
    case Status::FadeIn:
      fadeTimer -= dt;
      if (fadeTimer > 0.0f) {
        SetAlpha(1.0f - fadeTimer / kFadeTime);
      } else {
        SetAlpha(1.0f);
        status = Status::Showing;
        if (gameObject()) gameObject()->SetActive(true);
      }
      break;
    case Status::Hiding:
      break;
  }
}

// The input is stored even without a renderer. The material's alpha runs from 0.06 at input 0 to
// 0.6 at input 1.
void GridMesh::SetAlpha(float input) {
  alphaInput_ = input;
  engine::MeshRenderer* renderer = meshRenderer.get();
  if (!renderer) return;
  if (auto material = renderer->material())
    material->SetColor("_Color", engine::Color(1.0f, 1.0f, 1.0f, std::max(input, kMinAlpha) * kAlphaFactor));
}

void GridMesh::ResetMesh(int32_t col, int32_t row) {
  ++builds_;
  DynamicMesh::ResetMesh(col, row);
  vertexMap.clear();
  vertices.clear();
  uvs.clear();
  indices.clear();
  vertexCount = 0;
  const Terrian* root = Root();
  if (!root) return;
  tileSize = root->GetScaledTileSize() / root->zoomScale;
  const float cpt = static_cast<float>(root->cellsPerTile);
  // Converts the window origin from cells to grid tiles: column 20 with 4 cells per tile and
  // zoomScale 1 gives 5.
  gridOriginX = engine::Mathf::SaturatingToInt(static_cast<float>(col) * root->zoomScale / cpt);
  gridOriginZ = engine::Mathf::SaturatingToInt(static_cast<float>(row) * root->zoomScale / cpt);
}

void GridMesh::MoveTo(int32_t col, int32_t row) {
  ResetMesh(col, row);
  Terrian* root = Root();
  if (!root || !mesh) return;
  // Read after ResetMesh, which itself moves the counter on.
  const uint64_t build = builds_;
  const int32_t rowsN = engine::Mathf::RoundToInt(root->zoomScale * static_cast<float>(root->windowRows));
  const int32_t colsN = engine::Mathf::RoundToInt(root->zoomScale * static_cast<float>(root->windowCols));
  placeable.clear();
  const int32_t width = root->GetMapWidth();
  for (int32_t b = 0; b < rowsN; ++b) {
    const int64_t z = static_cast<int64_t>(b) + gridOriginZ;
    if (z < 0 || z >= root->GetMapHeight()) continue;
    for (int32_t e = 0; e < colsN; ++e) {
      const int64_t x = static_cast<int64_t>(e) + gridOriginX;
      if (x < 0 || x >= width) continue;
      const int32_t tx = static_cast<int32_t>(x), tz = static_cast<int32_t>(z);
      if (!root->IsTileVisible(tx, tz)) continue;
      const int64_t key = e + int64_t{b} * width;
      bool ok;
      if (const auto it = placeable.find(key); it != placeable.end()) {
        ok = it->second;
      } else {
        // The script's answer; nothing of this build is held across the call.
        ok = root->IsGridPlaceable(tx, tz);
        // If the script started another build, the lists now hold that build's data; returning
        // before touching them keeps it intact.
        if (builds_ != build || Root() != root || !mesh) return;
        placeable.emplace(key, ok);
      }
      if (!ok) continue;
      quad[0] = static_cast<uint32_t>(GetVertexIndex(e, b));
      quad[1] = static_cast<uint32_t>(GetVertexIndex(e + 1, b));
      quad[2] = static_cast<uint32_t>(GetVertexIndex(e, b + 1));
      quad[3] = static_cast<uint32_t>(GetVertexIndex(e + 1, b + 1));
      AddQuadTriangles(indices);
    }
  }
  // Uploads even when no tile was placeable, so an empty grid replaces the previous one.
  mesh->SetVertices(vertices);
  mesh->SetUV(uvs);
  mesh->SetTriangles(std::span<const uint32_t>(indices), 0);
  mesh->RecalculateNormals();
}

int32_t GridMesh::GetVertexIndex(int32_t e, int32_t b) {
  const Terrian* root = Root();
  const int64_t key = e + int64_t{b} * root->GetMapWidth();
  // Claims the next index for a new corner; a known one returns its stored index, so neighbouring
  // quads share vertices. MoveTo has already checked that the root exists.
  auto [it, fresh] = vertexMap.try_emplace(key, vertexCount);
  if (!fresh) return it->second;
  const float x = tileSize * static_cast<float>(e + gridOriginX);
  const float z = tileSize * static_cast<float>(b + gridOriginZ);
  vertices.push_back(engine::Vector3(x, root->CalY(x, z), z) - terrainPos);
  uvs.emplace_back(static_cast<float>(e), static_cast<float>(b));
  return vertexCount++;
}
