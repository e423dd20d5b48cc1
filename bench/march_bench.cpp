// March routes: building an own route's geometry against taking it from the route cache, redrawing the
// visible part of a long route on a view change, and a same-size point update of a batched path line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "foundation/StringBytes.h"
#include "march/MapPathUtil.h"
#include "march/MarchSimulator/Path.h"
#include "march/MarchSimulator/PathDrawer.h"
#include "march/PathLine.h"
#include "march/UpdateManager.h"
#include "visuals/RectsGroup.h"

namespace {

// A staircase of 100 runs alternating east and north, 5 cells each.
std::vector<int> Staircase() {
  std::vector<int> cells{0, 0};
  int x = 0, z = 0;
  for (int i = 0; i < 100; ++i) {
    (i % 2 == 0 ? x : z) += 5;
    cells.push_back(x);
    cells.push_back(z);
  }
  return cells;
}

void BM_BuildOwnRoute(benchmark::State& state) {
  const std::vector<int> cells = Staircase();
  for (auto _ : state) {
    MarchSimulator::Path path;
    path.SetData(1, cells, true, false);
    benchmark::DoNotOptimize(path.AllPoses.data());
  }
}
BENCHMARK(BM_BuildOwnRoute);

void BM_CachedRoute(benchmark::State& state) {
  const std::vector<int> cells = Staircase();
  const std::vector<int> extras{1, 2};
  const uint64_t id = MapPathUtil::RouteId(cells, extras, true, false);
  MapPathUtil::GetOrCreatePath(id, cells, true, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        MapPathUtil::GetOrCreatePath(MapPathUtil::RouteId(cells, extras, true, false), cells, true, false));
  }
  MapPathUtil::ResetForTests();
}
BENCHMARK(BM_CachedRoute);

void BM_RedrawOwnRouteOnViewChange(benchmark::State& state) {
  engine::Engine::Instance().Reset();
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  auto path = std::make_shared<MarchSimulator::Path>();
  path->SetData(1, Staircase(), true, false);
  engine::GameObject* go = engine::GameObject::Create("Path");
  go->AddComponent<engine::LineRenderer>();
  auto* drawer = go->AddComponent<MarchSimulator::PathDrawer>();
  drawer->SetData(path);
  MarchSimulator::UpdateManager* ticker = MarchSimulator::UpdateManager::Instance();
  ticker->SetMinX(100);
  ticker->SetMinZ(100);
  ticker->SetSize(60);
  engine::Engine::Instance().Tick(0.2f);  // takes the square
  for (auto _ : state) drawer->Redraw();
  state.counters["points"] = drawer->pathRenderer()->positionCount();
  engine::Engine::Instance().Reset();
}
BENCHMARK(BM_RedrawOwnRouteOnViewChange);

void BM_PathLineSameSizeUpdate(benchmark::State& state) {
  engine::Engine::Instance().Reset();
  auto material = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
  RectsGroup* group = RectsGroup::CreateGroup(material, false, true, true, true);
  auto line = PathLine::Create(group, 1, 1, 1);
  const int n = static_cast<int>(state.range(0));
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 12);
  for (int i = 0; i < n; ++i) {
    const float p[3] = {static_cast<float>(i), 0, static_cast<float>(i % 7)};
    std::memcpy(bytes.data() + i * 12, p, 12);
  }
  const Vantor::StringBytes packed(std::move(bytes));
  line->InitiateByBytes(packed, 0);
  for (auto _ : state) line->InitiateByBytes(packed, 0.5f);
  state.SetItemsProcessed(state.iterations() * n);
  line.reset();
  engine::Engine::Instance().Reset();
}
BENCHMARK(BM_PathLineSameSizeUpdate)->Arg(64)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
