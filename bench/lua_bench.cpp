// The Lua binding layer against the raw Lua C API doing the same work (the limit):
//  - a script calling a bound static with a transform and three numbers, 10 million times in one loop (and
//    the raw function with the one check it lacks, the userdata's size);
//  - client code calling a script method on 10,000 tables per frame;
//  - client code calling a script method by name on 10,000 script-bound components per frame (and the raw
//    calls with the two Lua API calls the bound path needs: that the handler still holds its stack slot, and
//    the result's type).
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/Application.h"
#include "engine/log/Log.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaSvr.h"
#include "resources/ABFetcher.h"
#include "resources/BundleManager.h"
#include "resources/ResManager.h"
#include "script_host/LuaBehaviour.h"
#include "script_host/LuaManager.h"

using namespace engine;

namespace {

// Times calls between scripts and C++ by doing the same work through the binding layer and through
// hand-written Lua C API calls. One fixture starts a Lua state for the static calls, a second
// extends it with tables to call, and a third loads a script from a bundle and attaches it to
// components. The work leaves a trace, a transform's position or a counter in each table, which is
// checked after the timed loop so that lost calls turn into an error. The fixtures reset the one
// shared engine when they are built and destroyed, so two must not be alive at once.
constexpr int kLoop = 10000000;
constexpr int kTables = 10000;

// A stand-in for the script facade's fast setter.
void SetTransformPosition(Transform* t, float x, float y, float z) {
  // This bound function reports a null transform by a C++ exception, while the raw functions,
  // which Lua calls directly, use luaL_error.
  if (t == nullptr) throw std::invalid_argument("no transform");
  t->SetPosition(Vector3(x, y, z));
}

// The same by hand: read the userdata's handle and three numbers.
int RawSetTransformPosition(lua_State* L) {
  const auto* box = static_cast<const LuaEngineBox*>(lua_touserdata(L, 1));
  // The box holds a handle instead of a pointer, so the transform is looked up on every call. An
  // argument that is no userdata gives a null box and ends in the same error as a handle that
  // resolves to null.
  auto* t = box != nullptr ? static_cast<Transform*>(ObjectRegistry::Resolve(box->handle)) : nullptr;
  if (t == nullptr) return luaL_error(L, "no transform");
  t->SetPosition(Vector3(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)),
                         static_cast<float>(lua_tonumber(L, 4))));
  return 0;
}

// The raw function with the size check that makes reading the box safe.
int RawCheckedSetTransformPosition(lua_State* L) {
  const auto* box = static_cast<const LuaEngineBox*>(lua_touserdata(L, 1));
  // The null test comes first, and the size is compared before the handle is read, since a
  // userdata of another size has no LuaEngineBox in it.
  if (box == nullptr || lua_objlen(L, 1) != sizeof(LuaEngineBox)) return luaL_error(L, "no transform");
  auto* t = static_cast<Transform*>(ObjectRegistry::Resolve(box->handle));
  if (t == nullptr) return luaL_error(L, "no transform");
  t->SetPosition(Vector3(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)),
                         static_cast<float>(lua_tonumber(L, 4))));
  return 0;
}

// Scripts reach the function as Lua.SetTransformPosition, the same field name the two raw tables
// use, so the loops differ only in the table they name.
void BindBench(LuaRegistry& r) { r.BindStatic("Lua").Function("SetTransformPosition", &SetTransformPosition); }

struct Fixture {
  Fixture() {
    Engine::Instance().Reset();
    // The binder is listed only while the server starts: the state created in between gets the
    // function, and the list is left without it afterwards.
    LuaBindings::Add(LuaBindingSet::Client, &BindBench);
    server = std::make_unique<LuaSvr>();
    server->Start(nullptr, nullptr, 0);
    LuaBindings::Remove(&BindBench);
    lua_State* L = server->mainState()->L();
    // The table lies below the function on the stack, hence index -2. lua_setfield pops the
    // function and lua_setglobal pops the table, so each of the two blocks leaves the stack as
    // high as it was.
    lua_newtable(L);
    lua_pushcfunction(L, &RawSetTransformPosition);
    lua_setfield(L, -2, "SetTransformPosition");
    lua_setglobal(L, "Raw");
    lua_newtable(L);
    lua_pushcfunction(L, &RawCheckedSetTransformPosition);
    lua_setfield(L, -2, "SetTransformPosition");
    lua_setglobal(L, "RawChecked");
    transform = GameObject::Create("moved")->transform();
    // The loops read t as a global in each iteration, a cost that is equal for the bound and the
    // raw variants.
    server->mainState()->SetGlobal("t", transform);
  }
  ~Fixture() {
    // The Lua state goes first, while the engine objects that its globals refer to still exist.
    server.reset();
    Engine::Instance().Reset();
  }
  // Compiles and runs a chunk. A script error becomes an exception that nothing here catches, so
  // it ends the program instead of yielding a false timing. Compilation is timed as well, but only
  // once per ten million calls.
  void Run(const std::string& code) {
    LuaError e;
    if (!server->mainState()->DoString(code, "bench", nullptr, &e)) throw std::runtime_error(e.message);
  }
  std::unique_ptr<LuaSvr> server;
  Transform* transform = nullptr;
};

// Loop("Raw") gives "for i = 1, 10000000 do Raw.SetTransformPosition(t, i, 2, 3) end", so the last
// call leaves the transform at (10000000, 2, 3), the position the benchmarks check.
std::string Loop(const char* table) {
  return "for i = 1, " + std::to_string(kLoop) + " do " + table + ".SetTransformPosition(t, i, 2, 3) end";
}

// The usual hand-written form: a traceback handler kept on the stack, one protected call of each function
// (registry reference) on its table (registry reference) per iteration.
void RawPcalls(benchmark::State& state, lua_State* L, const std::vector<std::pair<int, int>>& calls) {
  lua_getglobal(L, "debug");
  lua_getfield(L, -1, "traceback");
  // Takes the debug table out from under traceback, leaving the handler alone on top.
  lua_remove(L, -2);
  // An absolute index stays right while functions and arguments are pushed above it; a relative
  // one would shift with every push.
  const int handler = lua_gettop(L);
  for (auto _ : state) {
    for (const auto& [fn, self] : calls) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
      lua_rawgeti(L, LUA_REGISTRYINDEX, self);
      if (lua_pcall(L, 1, 1, handler) != 0) state.SkipWithError(lua_tostring(L, -1));
      // lua_pcall has consumed the function and its argument and left one value, a result or an
      // error message. Cutting back to the handler drops either, so the stack does not grow over
      // the calls.
      lua_settop(L, handler);
    }
  }
  // Drops the handler too and restores the height found on entry.
  lua_settop(L, handler - 1);
}

void BM_BoundStaticCall(benchmark::State& state) {
  Fixture f;
  const std::string code = Loop("Lua");
  for (auto _ : state) f.Run(code);
  // Exact comparison works because 10,000,000 is below 2^24, the limit up to which a float holds
  // every whole number.
  if (f.transform->position() != Vector3(kLoop, 2, 3)) state.SkipWithError("wrong position");
  state.SetItemsProcessed(state.iterations() * kLoop);
}
// A fixed count of five passes, 50 million calls in all, so the library does not search for a
// count of its own.
BENCHMARK(BM_BoundStaticCall)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawStaticCall(benchmark::State& state) {
  Fixture f;
  const std::string code = Loop("Raw");
  for (auto _ : state) f.Run(code);
  if (f.transform->position() != Vector3(kLoop, 2, 3)) state.SkipWithError("wrong position");
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_RawStaticCall)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawCheckedStaticCall(benchmark::State& state) {
  Fixture f;
  const std::string code = Loop("RawChecked");
  for (auto _ : state) f.Run(code);
  if (f.transform->position() != Vector3(kLoop, 2, 3)) state.SkipWithError("wrong position");
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_RawCheckedStaticCall)->Unit(benchmark::kMillisecond)->Iterations(5);

// Adds 10,000 script tables sharing one Update method through their metatable, with handles to
// them and to the method. Its members are destroyed before the base destructor runs, so the
// handles go while the Lua state is still open; moving them into the base after a reset of the
// server would break that order.
struct TablesFixture : Fixture {
  TablesFixture() {
    // Objects and Method are globals because the C++ code fetches them by name once the chunk has
    // ended; Class can be local, since the metatables keep it alive.
    Run(R"lua(
      local Class = {}
      Class.__index = Class
      function Class:Update() self.n = self.n + 1 end
      Objects = {}
      for i = 1, )lua" + std::to_string(kTables) + R"lua( do Objects[i] = setmetatable({ n = 0 }, Class) end
      Method = Class.Update
    )lua");
    LuaTable objects = server->mainState()->GetTable("Objects");
    for (int i = 1; i <= kTables; ++i) tables.push_back(objects.Get(i).AsTable());
    method = server->mainState()->GetFunction("Method");
  }
  // Sums the counters, which start at 0 and grow by 1 per call. The fixture is local to the
  // benchmark function, so each run of it starts from zero and must end at passes times 10,000: 3
  // passes give 30,000.
  double Total() {
    double n = 0;
    for (const LuaTable& t : tables) n += t.Get("n").AsNumber();
    return n;
  }
  std::vector<LuaTable> tables;
  LuaFunction method;
};

void BM_CallMethodOnTables(benchmark::State& state) {
  TablesFixture f;
  for (auto _ : state) {
    for (const LuaTable& t : f.tables) f.method.CallMethod(t);
  }
  if (f.Total() != static_cast<double>(state.iterations()) * kTables) state.SkipWithError("calls lost");
  state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_CallMethodOnTables)->Unit(benchmark::kMicrosecond);

// The same with the results dropped, as the engine events call scripts.
void BM_InvokeMethodOnTables(benchmark::State& state) {
  TablesFixture f;
  for (auto _ : state) {
    for (const LuaTable& t : f.tables) f.method.InvokeMethod(t);
  }
  if (f.Total() != static_cast<double>(state.iterations()) * kTables) state.SkipWithError("calls lost");
  state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_InvokeMethodOnTables)->Unit(benchmark::kMicrosecond);

void BM_RawPcallOnTables(benchmark::State& state) {
  TablesFixture f;
  std::vector<std::pair<int, int>> calls;
  // Only the reference numbers are copied; the fixture's handles still own them and must outlive
  // the calls.
  for (const LuaTable& t : f.tables) calls.emplace_back(f.method.ref(), t.ref());
  RawPcalls(state, f.server->mainState()->L(), calls);
  if (f.Total() != static_cast<double>(state.iterations()) * kTables) state.SkipWithError("calls lost");
  state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_RawPcallOnTables)->Unit(benchmark::kMicrosecond);

// The same with the handler fetched per call, as any one-call-at-a-time API must.
void BM_RawPcallOnTablesHandlerPerCall(benchmark::State& state) {
  TablesFixture f;
  lua_State* L = f.server->mainState()->L();
  std::vector<int> refs;
  for (const LuaTable& t : f.tables) refs.push_back(t.ref());
  const int fn = f.method.ref();
  lua_getglobal(L, "debug");
  lua_getfield(L, -1, "traceback");
  // luaL_ref pops traceback and stores it in the registry; the pop after it removes the debug
  // table that was left.
  const int handlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);
  for (auto _ : state) {
    for (int r : refs) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, handlerRef);
      lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
      lua_rawgeti(L, LUA_REGISTRYINDEX, r);
      // With handler, function and table pushed in that order, the handler sits at -3. The call
      // replaces function and table by one value, so two pops clear that value and the handler, on
      // success and on error alike.
      if (lua_pcall(L, 1, 1, -3) != 0) state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 2);
    }
  }
  luaL_unref(L, LUA_REGISTRYINDEX, handlerRef);
  if (f.Total() != static_cast<double>(state.iterations()) * kTables) state.SkipWithError("calls lost");
  state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_RawPcallOnTablesHandlerPerCall)->Unit(benchmark::kMicrosecond);

// ---- Script-bound components.

// The one bundle record the host reads scripts from.
class OneBundle : public ABFetcher {
 public:
  std::shared_ptr<AB> record = std::make_shared<AB>();
  // Names are compared without regard to ASCII case; a name other than the one record's gets null.
  std::shared_ptr<AB> GetAbByBundle(std::string_view bundle) override {
    return engine::AsciiEqualsFolded(bundle, record->bundle) ? record : nullptr;
  }
  std::shared_ptr<AB::ABIndexer> GetABIndexer(std::string_view) override { return nullptr; }
  void AddAB(std::shared_ptr<AB>) override {}
  void BundleFailed(std::string_view) override {}
};

// An empty component, there because a coroutine has to be started on a behaviour.
class Host : public Behaviour {};

// Sets up the whole path from a bundle file to script-bound components: a temporary data folder,
// the bundle written into place, the bundle manager, the Lua manager, then the components. The
// managers are singletons that outlast the fixture, so both ends reset them.
struct ComponentsFixture {
  ComponentsFixture() {
    Engine::Instance().Reset();
    std::string pattern = (std::filesystem::temp_directory_path() / "luabench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temp folder");
    dir = pattern;
    Application::SetPersistentDataPath(dir);
    ResManager::ResetForTests();
    BundleWriter writer;
    // Tick counts in its own table and returns nothing, which the checked raw benchmark relies on
    // when it expects nil.
    const std::string code = "return { n = 0, Tick = function(self) self.n = self.n + 1 end }";
    writer.Add("Assets/HotRes/lua2/Counter.bytes", "text", std::vector<uint8_t>(code.begin(), code.end()));
    if (!writer.WriteTo(ResManager::GetLocalPath("lua_bench"))) throw std::runtime_error("cannot write the bundle");
    // The name must equal the one given to LoadLuaBundle, apart from case, or the fetcher finds no
    // record.
    fetcher.record->bundle = "lua_bench";
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    host->StartCoroutine(BundleManager::Instance().Initiate(host, &fetcher));

    LuaManager& lua = LuaManager::Instance();
    // Clears any state left by earlier use of the singleton before a new one is started.
    lua.DestroyLuaState();
    lua.StartInit();
    lua.LoadLuaBundle("lua_bench");
    lua.Initiate();
    for (int i = 0; i < kTables; ++i) {
      auto* b = GameObject::Create("Counter")->AddComponent<LuaBehaviour>();
      b->SetScript("Counter");
      components.push_back(b);
    }
    // Stops here if the script did not load, instead of timing calls that reach nothing. The last
    // component stands for the others, as all are made the same way.
    if (!components.back()->LuaTable().valid()) throw std::runtime_error("no script");
  }
  ~ComponentsFixture() {
    components.clear();
    LuaManager::Instance().DestroyLuaState();
    Engine::Instance().Reset();
    BundleManager::Instance().ResetForTests();
    ResManager::ResetForTests();
    // The folder goes last, after the managers that worked with the bundle in it have been reset.
    std::filesystem::remove_all(dir);
  }
  double Total() {
    double n = 0;
    // The total fits only if each component has a table of its own; one shared counter would be
    // added 10,000 times.
    for (LuaBehaviour* b : components) n += b->LuaTable().Get("n").AsNumber();
    return n;
  }
  std::string dir;
  OneBundle fetcher;
  std::vector<LuaBehaviour*> components;
};

void BM_CallMethodOnComponents(benchmark::State& state) {
  ComponentsFixture f;
  for (auto _ : state) {
    for (LuaBehaviour* b : f.components) b->CallMethod("Tick");
  }
  if (f.Total() != static_cast<double>(state.iterations()) * kTables) state.SkipWithError("calls lost");
  state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_CallMethodOnComponents)->Unit(benchmark::kMicrosecond);

// The limit: each component's own function on its own table, by registry references taken beforehand,
// with a handler kept on the stack.
void BM_RawPcallOnComponents(benchmark::State& state) {
  ComponentsFixture f;
  std::vector<std::pair<int, int>> calls;
  // The call list holds bare numbers, so the function handles are kept here until the loop is
  // done. Declared after the fixture, they are destroyed before it closes the Lua state.
  std::vector<LuaFunction> ticks;
  for (LuaBehaviour* b : f.components) {
    ticks.push_back(b->LuaTable().GetFunction("Tick"));
    calls.emplace_back(ticks.back().ref(), b->LuaTable().ref());
  }
  RawPcalls(state, LuaManager::Instance().mainState()->L(), calls);
  if (f.Total() != static_cast<double>(state.iterations()) * kTables) state.SkipWithError("calls lost");
  state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_RawPcallOnComponents)->Unit(benchmark::kMicrosecond);

// The same with the two API calls the bound path cannot drop: the handler's slot checked before the call (the
// stack may have been cleared since) and the result's type read after it.
void BM_RawCheckedPcallOnComponents(benchmark::State& state) {
  ComponentsFixture f;
  std::vector<std::pair<int, int>> calls;
  std::vector<LuaFunction> ticks;
  for (LuaBehaviour* b : f.components) {
    ticks.push_back(b->LuaTable().GetFunction("Tick"));
    calls.emplace_back(ticks.back().ref(), b->LuaTable().ref());
  }
  lua_State* L = LuaManager::Instance().mainState()->L();
  const int handler = LuaState::kHandlerSlot;
  for (auto _ : state) {
    for (const auto& [fn, self] : calls) {
      // lua_tocfunction gives null unless the slot holds a C function, so this one call shows
      // whether the handler is still there.
      if (lua_tocfunction(L, handler) == nullptr) state.SkipWithError("no handler");
      lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
      lua_rawgeti(L, LUA_REGISTRYINDEX, self);
      if (lua_pcall(L, 1, 1, handler) != 0) state.SkipWithError(lua_tostring(L, -1));
      // One result is requested and Tick returns none, so Lua fills in nil; another type would
      // mean that a different function ran.
      if (lua_type(L, -1) != LUA_TNIL) state.SkipWithError("a result");
      // Removes just the result, leaving the handler in its slot for the next call.
      lua_pop(L, 1);
    }
  }
  if (f.Total() != static_cast<double>(state.iterations()) * kTables) state.SkipWithError("calls lost");
  state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_RawCheckedPcallOnComponents)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Logging is switched off before any benchmark runs, which is why main is written out here and
  // the library's macro is not used.
  Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
