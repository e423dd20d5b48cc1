// The island ground's rebuild when the window scrolls by one cell (cells seen before are carried over)
// against a rebuild after a zoom change (everything meshed anew), one territory border build, and the
// territory tint built from 20,000 rectangles beside the quadratic selection sort it used to pay for.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "world_map/BoundaryCoroutine.h"
#include "world_map/Terrian.h"
#include "world_map/TerrianMesh.h"

using namespace engine;

namespace {

// A 1000 × 1000 tile map of 2 units with a 40 × 30 tile window of two cells per tile round the land
// square's corner (956, 1044), land, shore and sea all on screen.
Terrian* MakeTerrain() {
  Engine::Instance().Reset();
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({956, 50, 1044});
  cam->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
  Camera* camera = cam->AddComponent<Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(60);
  camera->SetAspect(1.5f);
  GameObject* root = GameObject::Create("Terrain");
  Terrian* t = root->AddComponent<Terrian>();
  GameObject* ground = GameObject::Create("Ground");
  ground->transform()->SetParent(root->transform(), false);
  ground->AddComponent<MeshFilter>();
  t->groundMesh = ground->AddComponent<TerrianMesh>();
  t->Initiate(2, 1000, 1000, 4, 40, 2.0f, 2, 40, 30, 2, 0.3f, 0.5f);
  return t;
}

void BM_IslandGroundScroll(benchmark::State& state) {
  Terrian* t = MakeTerrain();
  Transform* cam = Camera::main()->transform();
  float x = 956;
  t->SetScale(1.0f, x, 1044);
  Engine::Instance().Tick(0.016f);
  for (auto _ : state) {
    x = x > 990 ? 956 : x + 1.0f;  // one window cell, back and forth over the same stretch
    cam->SetPosition({x, 50, 1044});
    t->MoveTo(x, 1044);
    Engine::Instance().Tick(0.016f);
  }
  state.counters["vertices"] = static_cast<double>(t->groundMesh->vertices.size());
  Engine::Instance().Reset();
}
BENCHMARK(BM_IslandGroundScroll)->Unit(benchmark::kMicrosecond);

void BM_IslandGroundZoom(benchmark::State& state) {
  Terrian* t = MakeTerrain();
  float zoom = 1.0f;
  for (auto _ : state) {
    zoom = zoom == 1.0f ? 1.25f : 1.0f;  // a new scaled cell size every time
    t->SetScale(zoom, 956, 1044);
    Engine::Instance().Tick(0.016f);
  }
  state.counters["vertices"] = static_cast<double>(t->groundMesh->vertices.size());
  Engine::Instance().Reset();
}
BENCHMARK(BM_IslandGroundZoom)->Unit(benchmark::kMicrosecond);

void BM_IslandBorderBuild(benchmark::State& state) {
  Terrian* t = MakeTerrain();
  t->SetScale(1.0f, 956, 1044);
  Engine::Instance().Tick(0.016f);
  auto builder = std::make_shared<Vantor::BoundaryCoroutine>();
  builder->Setup(t->groundMesh.get(), 0.8f, 0.3f, 2, 0.4f);
  const std::vector<float> ring = {930, 1020, 990, 1020, 990, 1070, 930, 1070};
  std::vector<uint8_t> bytes(ring.size() * 4);
  std::memcpy(bytes.data(), ring.data(), bytes.size());
  const std::vector<Vantor::StringBytes> outlines = {Vantor::StringBytes(std::move(bytes))};
  for (auto _ : state) {
    builder->Prepare(outlines, Color::white);
    builder->DoWork();
    benchmark::DoNotOptimize(builder->areaVertices.data());
  }
  state.counters["vertices"] = static_cast<double>(builder->areaVertices.size());
  Engine::Instance().Reset();
}
BENCHMARK(BM_IslandBorderBuild)->Unit(benchmark::kMicrosecond);

// 20,000 rectangles of 1 to 4 tiles scattered over the 160 × 120 tile mask of the bench window; two
// different lists, so every call rebuilds.
std::vector<float> AllianceRects(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<float> r;
  for (int i = 0; i < 20000; ++i) {
    r.push_back(static_cast<float>(400 + rng() % 156));
    r.push_back(static_cast<float>(500 + rng() % 116));
    r.push_back(static_cast<float>(1 + rng() % 4));
    r.push_back(static_cast<float>(1 + rng() % 4));
  }
  return r;
}

Vantor::StringBytes Pack(const std::vector<float>& values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return Vantor::StringBytes(std::move(bytes));
}

void BM_AllianceBuild20k(benchmark::State& state) {
  Terrian* t = MakeTerrain();
  const Vantor::StringBytes lists[2] = {Pack(AllianceRects(1)), Pack(AllianceRects(2))};
  int k = 0;
  for (auto _ : state) {
    t->BuildAlliance(lists[k]);
    k ^= 1;
  }
  Engine::Instance().Reset();
}
BENCHMARK(BM_AllianceBuild20k)->Unit(benchmark::kMillisecond);

// The former order step alone: a selection sort over the same quadruples.
void BM_AllianceSelectionSort20k(benchmark::State& state) {
  const std::vector<float> values = AllianceRects(1);
  for (auto _ : state) {
    std::vector<int32_t> r(values.begin(), values.end());
    const size_t n = r.size() / 4;
    for (size_t i = 0; i < n; ++i) {
      size_t best = i;
      for (size_t j = i + 1; j < n; ++j)
        if (r[j * 4] < r[best * 4] || (r[j * 4] == r[best * 4] && r[j * 4 + 1] < r[best * 4 + 1])) best = j;
      for (size_t c = 0; c < 4; ++c) std::swap(r[i * 4 + c], r[best * 4 + c]);
    }
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_AllianceSelectionSort20k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
