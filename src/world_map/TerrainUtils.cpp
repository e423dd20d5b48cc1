/*
 * Turns world positions into tile heights, ground shading and texture offsets, and offers small
 * mesh, hierarchy and random helpers. CalY is the main path: it checks the range, reads one packed
 * cell from the current TerrainMapData grid and, for slopes, hands the position within the tile to
 * SlopeHeight. The random helpers share one generator and GetSlopeIndexByDir one static array,
 * both without a lock.
 */
#include "world_map/TerrainUtils.h"

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Mesh.h"
#include "engine/ui/UIGrid.h"
#include "world_map/TerrainMapData.h"

using engine::Mathf;

namespace {

uint32_t slopeIndexScratch[4] = {0, 1, 2, 3};

// Seeded from the clock on first use, so sequences differ between runs.
std::mt19937_64& Generator() {
  static std::mt19937_64 generator(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}

float Frac(float v) { return v - std::trunc(v); }

}  // namespace

// Both ends are inclusive: 10 columns with a border of 1 accept x from 1 to 8. NaN fails the
// comparisons and is refused.
bool TerrainUtils::IsGridInAllRange(float x, float z, int32_t border) {
  // In 64 bits: the sizes and the border are the scripts' to set.
  const auto lastX = static_cast<float>(int64_t{MapColSize} - 1 - border);
  const auto lastZ = static_cast<float>(int64_t{MapRowSize} - 1 - border);
  return static_cast<float>(border) <= x && x <= lastX && static_cast<float>(border) <= z && z <= lastZ;
}

// The gentle part climbs from 0 to LowSlopeHeight; the steep part starts at that height, so the
// two join. It reaches HightSlopeHeight at t = 0.8 and stays level after that; t = 0.4 is halfway
// between the two heights.
float TerrainUtils::SlopeHeight(bool high, bool steep, float t) {
  float a;
  if (!steep)
    a = LowSlopeHeight * t;
  else if (t > 0.8f)
    a = HightSlopeHeight;
  else
    a = LowSlopeHeight + (HightSlopeHeight - LowSlopeHeight) * t / 0.8f;
  return high ? a : a - HighLowOffset;
}

float TerrainUtils::CalY(float x, float z) {
  // Must precede the casts below: it keeps x and z non-negative, so truncating them gives the tile
  // index.
  if (!IsGridInAllRange(x, z, 0)) return 0.0f;
  const TerrainMapData* data = TerrainMapData::Data();
  if (!data) return 0.0f;
  const uint32_t cell = data->Get(static_cast<int>(x), static_cast<int>(z));
  switch (TerrainMapData::GetTerrainType(cell)) {
    case TerrainType::eLow: return -HighLowOffset;
    case TerrainType::eHigh: return HighLowOffset;
    case TerrainType::eGround: return 0.0f;
    case TerrainType::eSlope: break;
  }
  const uint32_t autoData = TerrainMapData::GetAutoData(cell);
  const int dir = TerrainMapData::GetSlopeDir(cell);
  // Only 12, the steep part, and 3, the gentle part, have a slope height.
  if (autoData != 12 && autoData != 3) return 0.0f;
  float t = 0.0f;
  // t grows in the uphill direction: for direction 1 at x = 5.25 it is 0.75.
  switch (dir) {
    case 0: t = Frac(z); break;
    case 1: t = 1.0f - Frac(x); break;
    case 2: t = 1.0f - Frac(z); break;
    case 3: t = Frac(x); break;
    default: return 0.0f;
  }
  return SlopeHeight(TerrainMapData::GetSlopeHighLow(cell), autoData == 12, t);
}

void TerrainUtils::GetUVOffset(float x, float z, int32_t& u, int32_t& v) {
  u = ControlScale * (Mathf::SaturatingToInt(-UvScale * x) / ControlScale);
  v = ControlScale * (Mathf::SaturatingToInt(-UvScale * z) / ControlScale);
}

uint32_t TerrainUtils::GetSlopeHighAutoData(int32_t dir) {
  static constexpr uint32_t kByDir[4] = {3, 10, 12, 5};
  return dir >= 0 && dir < 4 ? kByDir[dir] : 0u;
}

// Rotates 0, 1, 2, 3 by dir: 1 gives 1, 2, 3, 0 and -1 gives 3, 0, 1, 2. The next call overwrites
// the returned array, so use or copy it before then.
const uint32_t* TerrainUtils::GetSlopeIndexByDir(int32_t dir) {
  for (int32_t i = 0; i < 4; ++i) {
    // The remainder of a negative direction is made positive so every entry stays 0 to 3.
    const int32_t m = static_cast<int32_t>((static_cast<int64_t>(i) + dir) % 4);
    slopeIndexScratch[i] = static_cast<uint32_t>(m < 0 ? m + 4 : m);
  }
  return slopeIndexScratch;
}

std::shared_ptr<engine::Mesh> TerrainUtils::CreateSquareMesh(float size) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->MarkDynamic();
  const float h = size / 2.0f;
  const std::vector<engine::Vector3> vertices = {{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}};
  mesh->SetVertices(vertices);
  const std::vector<int32_t> triangles = {0, 2, 1, 1, 2, 3};
  mesh->SetTriangles(triangles);
  const std::vector<engine::Vector3> normals(4, engine::Vector3(0, 1, 0));
  mesh->SetNormals(normals);
  mesh->RecalculateNormals();
  return mesh;
}

// Noise is capped at 1, then stretched from 0..1 to -0.6..1, so noise below 0.375 comes out
// negative.
float TerrainUtils::GetGroundPerlinData(float x, float z) {
  return std::min(1.0f, Mathf::PerlinNoise((PerlinOffsetX + x) * ColorNoiseScale,
                                           ColorNoiseScale * (PerlinOffsetZ + z))) *
             1.6f -
         0.6f;
}

// The result runs from 0 down to -1, reached where the data falls to -Fading.
float TerrainUtils::GetGroundAlpha(float x, float z) {
  const float g = GetGroundPerlinData(x, z);
  return g < 0 ? std::max(g / Fading, -1.0f) : 0.0f;
}

engine::Color TerrainUtils::GetGroundColor(float x, float z) {
  return engine::Color(1, 1, 1, std::fabs(GetGroundAlpha(x, z)));
}

// The flags are only ever set, so results add up over several calls and the caller must start them
// at false. An alpha of 0 sets inBand alone, -0.5 both, -1 lowSide alone.
void TerrainUtils::ValidGroundIndex(float alpha, bool& inBand, bool& lowSide) {
  if (alpha < 0) lowSide = true;
  if (std::fabs(alpha) < 1) inBand = true;
}

// Position and scale are reset under the new parent; rotation is not set here.
void TerrainUtils::AddToParent(engine::GameObject* child, engine::GameObject* parent) {
  if (!child || !parent) return;
  engine::Transform* t = child->transform();
  t->SetParent(parent->transform(), false);
  t->SetLocalPosition(engine::Vector3::zero);
  t->SetLocalScale(engine::Vector3::one);
}

void TerrainUtils::RemoveGridChildren(engine::UIGrid* grid) {
  if (!grid) return;
  for (engine::Transform* child : grid->GetChildList()) engine::Object::Destroy(child->gameObject());
  grid->transform()->DetachChildren();
}

double TerrainUtils::NextRandom() { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); }

bool TerrainUtils::RandomBool(double p) { return NextRandom() < p; }
// Rounding to float can lift a draw just below 1 to 1, so max itself is possible.
float TerrainUtils::Random(float max) { return static_cast<float>(NextRandom()) * max; }
float TerrainUtils::Random(float min, float max) { return (max - min) * static_cast<float>(NextRandom()) + min; }
int32_t TerrainUtils::Random(int32_t min, int32_t max) {
  // The span is taken in double, since max - min can exceed the int32_t range.
  return Mathf::SaturatingToInt(min + (static_cast<double>(max) - min) * NextRandom());
}
int32_t TerrainUtils::Random(int32_t max) { return Mathf::SaturatingToInt(max * NextRandom()); }
