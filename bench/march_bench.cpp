// March routes: building an own route's geometry against taking it from the route cache, redrawing the
// visible part of a long route on a view change, a same-size point update of a batched path line, and the
// route ticker with 8,000 subscribers (register then remove all, one run of all) beside a plain hash set
// and a plain vector of callables doing the same.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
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
  // The list holds x, z pairs, beginning with the corner (0, 0); 100 further corners make 202
  // numbers.
  std::vector<int> cells{0, 0};
  int x = 0, z = 0;
  // Even steps move along x and odd ones along z: (5, 0), (5, 5), (10, 5) and so on up to (250,
  // 250).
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
    // A new path per pass, so no geometry carries over and construction and destruction are timed
    // as well.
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
  // Fills the cache before timing starts, so the loop measures lookups of an existing route. The
  // loop still computes the id each time, since a caller has to derive it from the cells before it
  // can look anything up.
  MapPathUtil::GetOrCreatePath(id, cells, true, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        MapPathUtil::GetOrCreatePath(MapPathUtil::RouteId(cells, extras, true, false), cells, true, false));
  }
  // The cache outlives this function, so it is emptied to keep the route out of later runs.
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
  // One engine tick has to pass between setting the square and the loop, because the loop calls
  // Redraw directly and never ticks the engine itself.
  engine::Engine::Instance().Tick(0.2f);  // takes the square
  for (auto _ : state) drawer->Redraw();
  // Reports how many points the last redraw left in the line, the size to read the time against.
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
  // Each point is three packed 4-byte floats, 12 bytes, so 64 points take 768 bytes.
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 12);
  for (int i = 0; i < n; ++i) {
    const float p[3] = {static_cast<float>(i), 0, static_cast<float>(i % 7)};
    std::memcpy(bytes.data() + i * 12, p, 12);
  }
  const Vantor::StringBytes packed(std::move(bytes));
  // The first call gives the line its n points outside the timing; the timed calls pass the same
  // number, so they measure an update and not the first build.
  line->InitiateByBytes(packed, 0);
  for (auto _ : state) line->InitiateByBytes(packed, 0.5f);
  state.SetItemsProcessed(state.iterations() * n);
  // The line is released before the engine reset, while the group it was created in still exists.
  line.reset();
  engine::Engine::Instance().Reset();
}
BENCHMARK(BM_PathLineSameSizeUpdate)->Arg(64)->Arg(1024);

// The smallest useful subscriber: a component whose Tick is an ordinary member function,
// registered by member pointer, with a counter as its visible effect.
struct Ticked : engine::Behaviour {
  int calls = 0;
  void Tick() { ++calls; }
};

// Returns plain pointers that own nothing. They hold only until the next engine reset, so callers
// finish their loops first, and a second call makes an earlier list invalid.
std::vector<Ticked*> MakeTicked(int n) {
  engine::Engine::Instance().Reset();
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  std::vector<Ticked*> out;
  for (int i = 0; i < n; ++i) out.push_back(engine::GameObject::Create("t")->AddComponent<Ticked>());
  return out;
}

// The benchmark names carry this number, so the two have to change together.
constexpr int kSubscribers = 8000;

void BM_TickerRegisterThenRemove8000(benchmark::State& state) {
  const std::vector<Ticked*> targets = MakeTicked(kSubscribers);
  MarchSimulator::UpdateManager* ticker = MarchSimulator::UpdateManager::Instance();
  for (auto _ : state) {
    for (Ticked* t : targets) ticker->RegistForceUpdate({t, &Ticked::Tick});
    // The callback is built anew here, so removal has to match it by component and method. After
    // it the 8,000 entries are gone and the next pass starts level; one pass is 16,000 operations.
    for (Ticked* t : targets) ticker->UnRegistForceUpdate({t, &Ticked::Tick});
  }
  engine::Engine::Instance().Reset();
}
BENCHMARK(BM_TickerRegisterThenRemove8000)->Unit(benchmark::kMillisecond);

// Peer: the same keys into and out of an unsynchronised hash set.
void BM_PlainSetInsertThenErase8000(benchmark::State& state) {
  const std::vector<Ticked*> targets = MakeTicked(kSubscribers);
  // Declared outside the loop, so buckets grown in the first pass serve the later ones.
  std::unordered_set<const void*> set;
  for (auto _ : state) {
    for (Ticked* t : targets) set.insert(t);
    for (Ticked* t : targets) set.erase(t);
  }
  engine::Engine::Instance().Reset();
}
BENCHMARK(BM_PlainSetInsertThenErase8000)->Unit(benchmark::kMillisecond);

void BM_TickerRun8000(benchmark::State& state) {
  const std::vector<Ticked*> targets = MakeTicked(kSubscribers);
  MarchSimulator::UpdateManager* ticker = MarchSimulator::UpdateManager::Instance();
  for (Ticked* t : targets) ticker->RegistForceUpdate({t, &Ticked::Tick});
  // Invokes the event directly, without an engine tick, so only the dispatch to the subscribers is
  // timed.
  for (auto _ : state) ticker->OnForceUpdate.Invoke();
  engine::Engine::Instance().Reset();
}
BENCHMARK(BM_TickerRun8000)->Unit(benchmark::kMicrosecond);

// Peer: a vector of callables that check their component's handle, run in a loop.
void BM_PlainCallables8000(benchmark::State& state) {
  const std::vector<Ticked*> targets = MakeTicked(kSubscribers);
  std::vector<std::function<void()>> calls;
  for (Ticked* t : targets)
    calls.emplace_back([t, ref = engine::Ref<Ticked>(t)] {
      // The raw pointer is used only after the handle says that the component still exists.
      if (!ref.IsNull()) t->Tick();
    });
  for (auto _ : state)
    for (const auto& c : calls) c();
  engine::Engine::Instance().Reset();
}
BENCHMARK(BM_PlainCallables8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
