// The zoned ground's rebuild when the window scrolls by one cell (cells seen before are carried over)
// against a rebuild after a zoom change (everything meshed anew), and quad-tree area queries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "world_map/MyTerrian.h"
#include "world_map/MyTerrianMesh.h"
#include "world_map/QTree.h"

using namespace engine;

namespace {

// A 1000 × 1000 tile map with three zones, a 40 × 30 tile window of two cells per tile round (6500, 5000),
// across the edge of the middle zone, all on screen.
MyTerrian* MakeTerrain() {
  Engine::Instance().Reset();
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({6500, 50, 5000});
  cam->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
  Camera* camera = cam->AddComponent<Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(400);
  camera->SetAspect(1.5f);
  GameObject* root = GameObject::Create("Terrain");
  MyTerrian* t = root->AddComponent<MyTerrian>();
  GameObject* ground = GameObject::Create("Ground");
  ground->transform()->SetParent(root->transform(), false);
  ground->AddComponent<MeshFilter>();
  t->groundMesh = ground->AddComponent<MyTerrianMesh>();
  t->Initiate(2, 1000, 1000, {500, 1500, 3000}, 10.0f, 0, 40, 30, 2, 0.5f, 0.01f, 1);
  return t;
}

void BM_ZonedGroundScroll(benchmark::State& state) {
  MyTerrian* t = MakeTerrain();
  Transform* cam = Camera::main()->transform();
  float x = 6500;
  t->MoveTo(x, 5000);
  Engine::Instance().Tick(0.016f);
  for (auto _ : state) {
    x = x > 6600 ? 6500 : x + 5.0f;  // one window cell, back and forth over the same stretch
    cam->SetPosition({x, 50, 5000});
    t->MoveTo(x, 5000);
    Engine::Instance().Tick(0.016f);
  }
  state.counters["vertices"] = static_cast<double>(t->groundMesh->vertices.size());
  Engine::Instance().Reset();
}
BENCHMARK(BM_ZonedGroundScroll)->Unit(benchmark::kMicrosecond);

void BM_ZonedGroundZoom(benchmark::State& state) {
  MyTerrian* t = MakeTerrain();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    t->SetScale(flip ? 1.0f : 1.0001f, 6500, 5000);
    Engine::Instance().Tick(0.016f);
  }
  state.counters["vertices"] = static_cast<double>(t->groundMesh->vertices.size());
  Engine::Instance().Reset();
}
BENCHMARK(BM_ZonedGroundZoom)->Unit(benchmark::kMicrosecond);

void BM_QTreeQuery(benchmark::State& state) {
  QTree tree(0, 0, 1024, 1024, 16);
  int64_t id = 0;
  for (int y = 0; y < 1024; y += 8)
    for (int x = 0; x < 1024; x += 8) tree.AddRect(++id, x, y, 6, 6);
  int32_t at = 0;
  for (auto _ : state) {
    at = (at + 37) % 900;
    benchmark::DoNotOptimize(tree.GetInterects(at, at, 100, 100));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QTreeQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
