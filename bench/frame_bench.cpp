// The frame loop's every-frame event over many components, against a plain loop of virtual calls
// over the same objects (the limit), the cost of resuming many waiting routines per frame, and of
// destroying a large hierarchy.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"

using namespace engine;

namespace {

constexpr int kCount = 10000;

class Counter : public Behaviour {
 public:
  void Update() override { benchmark::DoNotOptimize(++ticks); }
  int ticks = 0;
};

void MakeCounters(std::vector<Counter*>& out) {
  Engine::Instance().Reset();
  for (int i = 0; i < kCount; ++i) out.push_back(GameObject::Create("c")->AddComponent<Counter>());
  Engine::Instance().Tick(0.016f);  // runs every Start
}

void BM_FrameLoopUpdate(benchmark::State& state) {
  std::vector<Counter*> counters;
  MakeCounters(counters);
  for (auto _ : state) Engine::Instance().Tick(0.016f);
  state.SetItemsProcessed(state.iterations() * kCount);
  Engine::Instance().Reset();
}
BENCHMARK(BM_FrameLoopUpdate);

void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<Counter*> counters;
  MakeCounters(counters);
  std::vector<Behaviour*> list(counters.begin(), counters.end());
  for (auto _ : state) {
    for (Behaviour* b : list) b->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  Engine::Instance().Reset();
}
BENCHMARK(BM_PlainVirtualLoop);

class Idle : public Behaviour {};

Routine Waiting() {
  while (true) co_await NextFrame{};
}

void BM_ResumeWaitingRoutines(benchmark::State& state) {
  Engine::Instance().Reset();
  Idle* host = GameObject::Create("host")->AddComponent<Idle>();
  for (int i = 0; i < kCount; ++i) host->StartCoroutine(Waiting());
  Engine::Instance().Tick(0.016f);
  for (auto _ : state) Engine::Instance().Tick(0.016f);
  state.SetItemsProcessed(state.iterations() * kCount);
  Engine::Instance().Reset();
}
BENCHMARK(BM_ResumeWaitingRoutines);

// Destroying one root with n children (a script's list of items, say): each object is visited once.
void BM_DestroyWideHierarchy(benchmark::State& state) {
  Engine::Instance().Reset();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    GameObject* root = GameObject::Create("root");
    for (int i = 0; i < n; ++i) GameObject::Create("c")->transform()->SetParent(root->transform(), false);
    state.ResumeTiming();
    Object::Destroy(root);
    Engine::Instance().Tick(0.016f);
  }
  state.SetItemsProcessed(state.iterations() * n);
  Engine::Instance().Reset();
}
BENCHMARK(BM_DestroyWideHierarchy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
