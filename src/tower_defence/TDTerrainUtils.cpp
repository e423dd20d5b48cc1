/*
 * Implements the range check, cell numbering, slope helpers, square mesh and random numbers of the
 * battlefield. The random functions all draw from one process-wide generator through NextDouble,
 * and some grid helpers pass straight on to the world map's TerrainUtils. Integer results go
 * through Trunc or wrap-around arithmetic, which avoids undefined signed overflow.
 */
#include "tower_defence/TDTerrainUtils.h"

#include <chrono>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "world_map/TerrainUtils.h"

using engine::Vector3;

namespace {

std::mt19937_64& Generator() {
  // Seeded from the clock on first use, so sequences are not repeatable between runs.
  static std::mt19937_64 generator(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}

// Truncation toward zero that saturates instead of overflowing.
int Trunc(double v) {
  // Only NaN differs from itself; it becomes 0, since casting it to int is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

double TDTerrainUtils::NextDouble() { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); }

bool TDTerrainUtils::IsGridInAllRange(float x, float z, int border) {
  // The upper limit lies half a cell inside the map: width 20 with border 2 accepts x from 2 to
  // 17.5, both included.
  const float b = static_cast<float>(border);
  return b <= x && x <= static_cast<float>(MapWidth) - 0.5f - b && b <= z &&
         z <= static_cast<float>(MapHeight) - 0.5f - b;
}

Vector3 TDTerrainUtils::GridToWorldPosition(float x, float z, float y) {
  return TerrainUtils::GridToWorldPosition(x, z, y);
}

int TDTerrainUtils::XZToIndex(float x, float z) {
  // (12.7, 3.2) gives 12 + 3 * 1000 = 3012. Indexes are unique only while x stays within 0..999.
  return static_cast<int>(static_cast<uint32_t>(Trunc(x)) + static_cast<uint32_t>(Trunc(z)) * 1000u);
}

int TDTerrainUtils::GetSlopeRotation(int dir) { return static_cast<int>(static_cast<uint32_t>(dir) * uint32_t(-90)); }

uint32_t TDTerrainUtils::GetSlopeHighAutoData(int dir) { return TerrainUtils::GetSlopeHighAutoData(dir); }

std::array<uint32_t, 4>& TDTerrainUtils::GetSlopeIndexByDir(int dir) {
  // Direction 1 gives 1, 2, 3, 0. Four is subtracted at most once, so entries stay in 0..3 for
  // directions 0 to 4. The next call overwrites the array; copy it to keep it.
  static std::array<uint32_t, 4> indices{};
  for (int i = 0; i < 4; ++i) {
    // In 32-bit wrap-around, as the direction is.
    int v = engine::detail::WrappingAdd(i, dir);
    if (v > 3) v = engine::detail::WrappingSub(v, 4);
    indices[static_cast<size_t>(i)] = static_cast<uint32_t>(v);
  }
  return indices;
}

std::shared_ptr<engine::Mesh> TDTerrainUtils::CreateSquareMesh() {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->MarkDynamic();
  const Vector3 vertices[4] = {Vector3(-0.5f, 0, -0.5f), Vector3(0.5f, 0, -0.5f), Vector3(-0.5f, 0, 0.5f),
                               Vector3(0.5f, 0, 0.5f)};
  // Both triangles wind so that their edge cross product points up, matching the normals.
  const int32_t triangles[6] = {0, 2, 1, 1, 2, 3};
  const Vector3 normals[4] = {Vector3::up, Vector3::up, Vector3::up, Vector3::up};
  mesh->SetVertices(vertices);
  mesh->SetTriangles(std::span<const int32_t>(triangles), 0);
  mesh->SetNormals(normals);
  mesh->RecalculateNormals();
  return mesh;
}

void TDTerrainUtils::AddToParent(engine::Transform* child, engine::Transform* parent, bool keepScale) {
  if (child == nullptr) return;
  child->SetParent(parent, false);
  child->SetLocalPosition(Vector3::zero);
  if (!keepScale) child->SetLocalScale(Vector3::one);
}

void TDTerrainUtils::RemoveGridChildren(engine::UIGrid* grid) { TerrainUtils::RemoveGridChildren(grid); }

void TDTerrainUtils::SetRoadMaterial(engine::Transform* node) {
  if (node == nullptr) return;
  auto* renderer = node->gameObject()->GetComponent<engine::MeshRenderer>();
  if (renderer == nullptr) return;
  std::vector<std::shared_ptr<engine::Material>> materials = renderer->sharedMaterials();
  // Drops the last material, so each further call removes one more; the check is needed because
  // pop_back on an empty vector is undefined.
  if (!materials.empty()) materials.pop_back();
  renderer->SetSharedMaterials(std::move(materials));
}

bool TDTerrainUtils::RandomBool(double p) { return NextDouble() < p; }

float TDTerrainUtils::Random(float max) { return static_cast<float>(NextDouble()) * max; }

float TDTerrainUtils::Random(float min, float max) { return (max - min) * static_cast<float>(NextDouble()) + min; }

int TDTerrainUtils::Random(int min, int max) {
  const float v =
      static_cast<float>(min) + (static_cast<float>(max) - static_cast<float>(min)) * static_cast<float>(NextDouble());
  // Truncates toward zero: a draw of 0.5 for 2 and 7 gives 4.5, hence 4.
  return Trunc(v);
}

int TDTerrainUtils::Random(int max) { return Trunc(static_cast<float>(max) * static_cast<float>(NextDouble())); }

// A steep slope climbs until t = 0.8 and then stays flat: t = 0.4 gives 0.029 + 0.033 * 0.5 =
// 0.0455, or -0.0165 when not high. A gentle one is plain 0.029 * t.
float TDTerrainUtils::SlopeHeight(bool high, bool steep, float t) {
  float a;
  if (!steep)
    a = LowSlopeHeight * t;
  else if (t > 0.8f)
    a = HightSlopeHeight;
  else
    a = LowSlopeHeight + (HightSlopeHeight - LowSlopeHeight) * t / 0.8f;
  return high ? a : a - HighLowOffset;
}
