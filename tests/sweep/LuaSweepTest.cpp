// The sweep: the real script host with every binding set the client registers; every bound class's statics,
// constructors, methods and properties (on live, destroyed, missing and wrong instances) called with
// hostile argument tuples and with callbacks that re-enter their caller. A Lua error is a pass; a sanitizer
// report, a crash, a call over its time limit or over its allocation cap ends the process with a line that
// names the call (SweepGuard). One test per class, so a failure names its class too.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include "app/Player.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaRegistry.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "foundation/UnicodeTextModel.h"
#include "platform_bridges/DesktopJavaDefaults.h"
#include "script_host/LuaBehaviourBase.h"
#include "script_host/ScriptHostFixture.h"
#include "sweep/SweepGuard.h"
#include "tower_defence/TDGridMesh.h"
#include "tower_defence/TDGroundMesh.h"
#include "tower_defence/TDTerrain.h"
#include "world_map/GridMesh.h"
#include "world_map/MyGridMesh.h"
#include "world_map/MyTerrian.h"
#include "world_map/MyTerrianMesh.h"
#include "world_map/TerrainWater.h"
#include "world_map/Terrian.h"
#include "world_map/TerrianMesh.h"

namespace {

using engine::LuaClass;
using engine::LuaClassKind;
using engine::LuaMember;
using engine::LuaMemberKind;
using engine::LuaRegistry;
using engine::LuaValue;

constexpr const char* kProbeClass = "SweepProbe";
constexpr const char* kHostileModule = "Sweep/Hostile";

// The module of every script-bound component the sweep makes: whatever method the component asks for
// re-enters the component (the driver's ModuleCall) and answers a hostile value.
const char* kHostileModuleCode = R"lua(
  return setmetatable({}, {__index = function(_, name)
    return function(self, ...)
      if SweepDriver ~= nil then return SweepDriver.ModuleCall(self, name, ...) end
    end
  end})
)lua";

// Objects the probe made that no scene object owns (assets).
std::vector<std::shared_ptr<engine::Object>> gKept;

// Maps each component's concrete type to its registered name, learned by creating one of each;
// typeid on the dereferenced pointer gives the dynamic type. When two names make the same type the
// first is kept, since emplace does not overwrite.
std::map<std::type_index, std::string>& ComponentNames() {
  static std::map<std::type_index, std::string> names;
  if (names.empty()) {
    for (const std::string& name : engine::ComponentRegistry::Names()) {
      std::unique_ptr<engine::Component> c = engine::ComponentRegistry::Create(name);
      if (const engine::Component* made = c.get()) names.emplace(typeid(*made), name);
    }
  }
  return names;
}

// A component type that can be made and is of the class (its own type first).
std::string ComponentFor(const LuaClass& c) {
  auto& names = ComponentNames();
  if (auto it = names.find(c.type); it != names.end()) return it->second;
  if (c.isInstance == nullptr) return {};
  // No registered component has exactly this type, so the class may be a base. A throwaway
  // instance of each component is put to the class's own test and the first match, in type_index
  // order, is taken; an empty name means that none fits.
  for (const auto& [type, name] : names) {
    std::unique_ptr<engine::Component> made = engine::ComponentRegistry::Create(name);
    if (made != nullptr && c.isInstance(made.get())) return name;
  }
  return {};
}

// A child object with a mesh filter, a renderer and the component, as the map's scenes have them.
template <class T>
T* AddChild(engine::GameObject* parent, const char* name) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  // The filter and the renderer go on before T, so both are already on the object when T is added.
  go->AddComponent<engine::MeshFilter>();
  go->AddComponent<engine::MeshRenderer>();
  return go->AddComponent<T>();
}

// Roots get the child meshes their scenes give them, so their builds (and the script calls in them) run.
void Assemble(engine::Component* made) {
  // Components of other types are left as they are. MakeEngineObject calls this while the object
  // is still inactive, so the child meshes are in place before activation.
  engine::GameObject* go = made->gameObject();
  if (auto* t = dynamic_cast<Terrian*>(made)) {
    t->groundMesh = AddChild<TerrianMesh>(go, "Ground");
    t->gridMesh = AddChild<GridMesh>(go, "Grid");
    t->water = AddChild<TerrainWater>(go, "Water");
  } else if (auto* z = dynamic_cast<MyTerrian*>(made)) {
    z->groundMesh = AddChild<MyTerrianMesh>(go, "Ground");
    z->gridMesh = AddChild<MyGridMesh>(go, "Grid");
  } else if (auto* d = dynamic_cast<TDTerrain*>(made)) {
    d->groundMesh = AddChild<TDGroundMesh>(go, "Ground");
    d->gridMesh = AddChild<TDGridMesh>(go, "Grid");
    // StartDriver calls MakeCamera before it runs the driver script, so the first terrain the
    // driver asks for can already find a main camera.
    d->myCamera = engine::Camera::main();
  }
}

// Makes an instance for the class, or returns null when no component fits it. The result is a raw
// pointer that owns nothing: an asset made with make_shared must also go into gKept, or it would
// be freed on return and leave the caller a dangling pointer.
engine::Object* MakeEngineObject(const LuaClass& c) {
  if (c.name == "GameObject") return engine::GameObject::Create("sweep GameObject");
  if (c.name == "Transform") return engine::GameObject::Create("sweep Transform")->transform();
  // A request for the base type Object is answered with a texture, which is a concrete object of
  // that type.
  if (c.type == typeid(engine::Texture2D) || c.type == typeid(engine::Object)) {
    auto t = std::make_shared<engine::Texture2D>(4, 4);
    gKept.push_back(t);
    return t.get();
  }
  // Both requests need the shader: it is either the result itself or what the material is built
  // from, so it is kept in both cases.
  if (c.type == typeid(engine::Shader) || c.type == typeid(engine::Material)) {
    auto shader = std::make_shared<engine::Shader>("Sweep/Shader");
    gKept.push_back(shader);
    if (c.type == typeid(engine::Shader)) return shader.get();
    auto material = std::make_shared<engine::Material>(shader);
    gKept.push_back(material);
    return material.get();
  }
  const std::string component = ComponentFor(c);
  if (component.empty()) return nullptr;
  engine::GameObject* go = engine::GameObject::Create("sweep " + c.name);
  // Inactive until a script-bound component is told its module, so its creation event binds that one.
  go->SetActive(false);
  engine::Component* made = go->AddComponent(engine::ComponentRegistry::Create(component));
  if (auto* scripted = dynamic_cast<LuaBehaviourBase*>(made)) scripted->lua = kHostileModule;
  Assemble(made);
  go->SetActive(true);
  return made;
}

// The table of the upvalue named `name` of the function at the top, pushed (nil when none).
void PushUpvalue(lua_State* L, const char* name) {
  // Each path out of here leaves exactly one new value on the stack, so a caller can pop a fixed
  // number. C functions are passed over because Lua gives their upvalues no names to match.
  if (lua_isfunction(L, -1) && !lua_iscfunction(L, -1)) {
    for (int i = 1;; ++i) {
      const char* n = lua_getupvalue(L, -1, i);
      // lua_getupvalue pushes a value only when it returns a name. A mismatch must therefore be
      // popped before the next try, while the end of the list leaves nothing to pop.
      if (n == nullptr) break;
      if (std::string(n) == name) return;
      lua_pop(L, 1);
    }
  }
  lua_pushnil(L);
}

// Registers the static class through which Lua reaches the guard and the object factory: Begin and
// End bracket a call, Make builds instances, and Parts hands out the tables behind a class's
// metatable. DescribeRegistry and SweptClasses leave this class out, so the sweep does not call
// its own tools as targets.
void BindSweepProbe(LuaRegistry& r) {
  r.BindStatic(kProbeClass)
      .Function("Begin", [](std::string_view what) { sweep::Begin(what); })
      .Function("End", [] { sweep::End(); })
      .Function("ClassOf",
                [](engine::LuaState& s, const LuaValue& v) -> LuaValue {
                  // An engine object is looked up by the object itself, a user object by its
                  // stored type. The index stays -1 for anything else, and a negative index
                  // answers an empty value instead of a name.
                  const LuaRegistry& registry = s.registry();
                  int cls = -1;
                  if (engine::Object* o = v.AsObject()) cls = s.registry().ClassForObject(*o);
                  if (const engine::LuaUserObject* u = v.AsUserObject()) cls = registry.ClassIndexOf(u->type);
                  return cls >= 0 ? LuaValue(registry.at(static_cast<size_t>(cls)).name) : LuaValue();
                })
      .Function("IsLive",
                [](const LuaValue& v) { return v.AsObject() != nullptr || v.AsUserObject() != nullptr; })
      .Function("Make",
                [](engine::LuaState& s, std::string_view name) -> LuaValue {
                  const LuaClass* c = s.registry().Find(name);
                  // An unknown name and a class that is not an engine object both answer an empty
                  // value, as does a class MakeEngineObject has no instance for.
                  if (c == nullptr || c->kind != LuaClassKind::EngineObject) return {};
                  engine::Object* o = MakeEngineObject(*c);
                  return o != nullptr ? LuaValue(o) : LuaValue();
                })
      .Lua(engine::LuaPlace::Function, "MakeDestroyed", "(string) -> any",
           "function(name) local v = cls.Make(name) if v ~= nil then cls.Destroy(v) end return v end")
      .Function("Destroy",
                [](const LuaValue& v) {
                  // For a component the owning game object is destroyed, because MakeEngineObject
                  // makes a game object to hold each component it creates. A component without an
                  // owner, or another kind of object, is destroyed directly, and a value holding
                  // no object is ignored.
                  engine::Object* o = v.AsObject();
                  if (auto* c = dynamic_cast<engine::Component*>(o); c != nullptr && c->gameObject() != nullptr) {
                    engine::Object::Destroy(c->gameObject());
                  } else if (o != nullptr) {
                    engine::Object::Destroy(o);
                  }
                })
      .Function("Parts", [](engine::LuaState& s, std::string_view name) -> LuaValue {
        // Collects the methods, getters and setters tables, which are held as upvalues of the
        // metatable's __index and __newindex functions. They are found by upvalue name, so
        // renaming one of those upvalues leaves its field out of the result without an error.
        const LuaClass* c = s.registry().Find(name);
        lua_State* L = s.running();
        if (c == nullptr || L == nullptr) return {};
        lua_checkstack(L, 8);
        lua_newtable(L);
        // An absolute index, so it still points at the result table while take pushes and pops
        // above it.
        const int out = lua_gettop(L);
        auto take = [&](int ref, const char* meta, const char* upvalue, const char* field) {
          if (ref == LUA_NOREF) return;
          lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
          if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return;
          }
          lua_getfield(L, -1, meta);
          PushUpvalue(L, upvalue);
          // The stack above the result now holds the metatable, the metamethod and the upvalue.
          // lua_setfield pops the upvalue, so the pop of two that follows removes the rest.
          lua_setfield(L, out, field);
          lua_pop(L, 2);
        };
        take(c->metatableRef, "__index", "methods", "methods");
        take(c->metatableRef, "__index", "getters", "getters");
        take(c->metatableRef, "__newindex", "setters", "setters");
        // Converted while the table is still on the stack; lua_settop then drops it and brings the
        // stack back to its height on entry.
        LuaValue result = s.ToValue(L, out);
        lua_settop(L, out - 1);
        return result;
      });
}

// Makes a Lua string literal, so the text a"b becomes "a\"b". Only the double quote and the
// backslash are escaped, so names passed here must not hold raw line breaks.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

std::string Number(double d) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", d);
  return buffer;
}

// Writes two table fields without braces around them, which the callers add. One parameter whose
// namer gives int, with no limits, comes out as params = {"int", }, limits = {}; Lua accepts the
// trailing comma.
std::string Params(const LuaRegistry& r, const engine::LuaBinding& b) {
  std::string out = "params = {";
  for (const auto& namer : b.params) out += Quote(namer(r)) + ", ";
  out += "}, limits = {";
  for (const engine::LuaLimit& l : b.limits) {
    out += "{param = " + std::to_string(l.param) + ", min = " + Number(l.min) + ", max = " + Number(l.max) +
           ", length = " + (l.kind == engine::LuaLimit::Kind::Length ? "true" : "false") + "}, ";
  }
  return out + "}";
}

const char* KindName(LuaClassKind kind) {
  switch (kind) {
    case LuaClassKind::EngineObject: return "engine";
    case LuaClassKind::UserObject: return "user";
    case LuaClassKind::Value: return "value";
    case LuaClassKind::Static: return "static";
    case LuaClassKind::Enum: return "enum";
  }
  // Reached only by a value outside the cases above. The switch has no default, so a compiler can
  // still warn when a new kind is not handled.
  return "static";
}

// Renders one class as an entry of the SweepClasses table. Next to the members it works out two
// extras, each written only when found: ctor, the parameter types of the first overload of the
// first constructor that has one, and first, the value of the first numeric field. The name is
// passed separately because the globals are listed as "_G".
std::string DescribeClass(const LuaRegistry& r, const LuaClass& c, const std::string& name, const char* kind) {
  std::string out = "[" + Quote(name) + "] = {name = " + Quote(name) + ", kind = \"" + kind + "\"";
  // A negative index means the class has no base, and the field is then left out.
  if (c.baseIndex >= 0) out += ", base = " + Quote(r.at(static_cast<size_t>(c.baseIndex)).name);
  out += ", members = {\n";
  std::string ctor;
  std::string first;
  for (const LuaMember& m : c.members) {
    switch (m.kind) {
      case LuaMemberKind::Method:
      case LuaMemberKind::Function:
      case LuaMemberKind::Constructor: {
        const char* k = m.kind == LuaMemberKind::Method ? "method"
                        : m.kind == LuaMemberKind::Function ? "function"
                                                            : "constructor";
        out += "  {kind = \"" + std::string(k) + "\", name = " + Quote(m.name) + ", overloads = {";
        for (const auto& b : m.overloads) out += "{" + Params(r, *b) + "}, ";
        out += "}},\n";
        if (m.kind == LuaMemberKind::Constructor && ctor.empty() && !m.overloads.empty()) {
          // A constructor without parameters ends up as "{}", which is not empty, so ctor is still
          // written for it and later constructors do not replace it.
          ctor = "{";
          for (const auto& namer : m.overloads.front()->params) ctor += Quote(namer(r)) + ", ";
          ctor += "}";
        }
        break;
      }
      case LuaMemberKind::Property:
      case LuaMemberKind::StaticProperty:
        out += "  {kind = \"" + std::string(m.kind == LuaMemberKind::Property ? "property" : "staticproperty") +
               "\", name = " + Quote(m.name);
        // A property that cannot be assigned gets no setter field, which is how the table tells it
        // from a writable one.
        if (m.setter) out += ", setter = {" + Params(r, *m.setter) + "}";
        out += "},\n";
        break;
      case LuaMemberKind::Field:
        out += "  {kind = \"field\", name = " + Quote(m.name) + "},\n";
        // The number is kept as text, so a first value of zero becomes "0", counts as found and is
        // not replaced by a later field.
        if (first.empty() && m.value.type() == LuaValue::Type::Number) first = Number(m.value.AsNumber());
        break;
      case LuaMemberKind::Lua: {
        // A place other than the three tested here is described as an operator.
        const char* place = m.place == engine::LuaPlace::Method     ? "method"
                            : m.place == engine::LuaPlace::Function ? "function"
                            : m.place == engine::LuaPlace::Getter   ? "getter"
                                                                    : "operator";
        out += "  {kind = \"lua\", name = " + Quote(m.name) + ", place = \"" + place + "\"},\n";
        break;
      }
    }
  }
  out += "}";
  if (!ctor.empty()) out += ", ctor = " + ctor;
  if (!first.empty()) out += ", first = " + first;
  return out + "},\n";
}

// The registry as the driver reads it: SweepClasses[name] = {kind, base, members, ...}.
std::string DescribeRegistry(const LuaRegistry& r) {
  std::string out = "SweepClasses = {\n";
  for (size_t i = 0; i < r.size(); ++i) {
    const LuaClass& c = r.at(i);
    // SweptClasses applies the same filter. The two must stay alike, or a test would be made for a
    // class that has no entry in this table.
    if (c.discarded || c.name == kProbeClass) continue;
    out += DescribeClass(r, c, c.name, KindName(c.kind));
  }
  // The globals are not among the indexed classes, so they are added by hand, under the name
  // SweptClasses uses for them.
  out += DescribeClass(r, r.globals(), "_G", "static");
  return out + "}\n";
}

// Every class the client's host binds, and "_G" for the global functions: one test each.
std::vector<std::string> SweptClasses() {
  // Supplies the test parameters, so it runs before a fixture or a host exists and has to fill a
  // registry of its own: first the engine's bindings, then those of the Toolkit and Client sets.
  Player::RegisterClient();
  LuaRegistry r;
  r.SetCurrentSet(engine::LuaBindingSet::Engine);
  engine::EngineBindings::Register(r);
  for (auto set : {engine::LuaBindingSet::Toolkit, engine::LuaBindingSet::Client}) {
    r.SetCurrentSet(set);
    for (engine::LuaBindings::Binder b : engine::LuaBindings::Get(set)) b(r);
  }
  std::vector<std::string> names{"_G"};
  for (size_t i = 0; i < r.size(); ++i)
    if (!r.at(i).discarded && r.at(i).name != kProbeClass) names.push_back(r.at(i).name);
  return names;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  // A file that cannot be opened gives an empty string, not an error.
  buffer << in.rdbuf();
  return buffer.str();
}

// Starts a host for each test. SetUp installs the guard first, so that the set-up is itself timed
// and named, and adds the client's bindings and the probe before the scripts and the driver start.
class LuaSweep : public vtest::ScriptHostTest, public testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    sweep::Limits limits;
    // Replaces the default limit of three seconds and must be a number above zero. Install takes
    // effect once per process, so the value read in the first test holds for the rest.
    if (const char* s = std::getenv("VANTOR_SWEEP_CALL_SECONDS")) limits.secondsPerCall = std::atof(s);
    sweep::Install(limits);
    sweep::Begin("the sweep's set-up");
    ScriptHostTest::SetUp();
    // As the player sets the client up.
    DesktopJavaDefaults::Install();
    Vantor::Emoji::InstallUnicodeTextModel();
    Player::RegisterClient();
    // Added for each test, so TearDown has to remove it again.
    engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindSweepProbe);
    // Whatever files scripts name land in the scratch folder.
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    engine::Log::SetConsoleEnabled(false);
    StartWithScripts("lua_sweep", {Script(kHostileModule, kHostileModuleCode)});
    StartDriver();
    sweep::End();
  }
  void TearDown() override {
    sweep::Begin("the sweep's tear-down");
    engine::Log::SetConsoleEnabled(true);
    engine::LuaBindings::Remove(&BindSweepProbe);
    ScriptHostTest::TearDown();
    // Cleared after the base fixture's tear-down, so these assets outlive whatever that takes
    // down.
    gKept.clear();
    sweep::End();
  }

  // A main camera looking down on (40, 40), where the driver's maps are, as the map's scenes have one.
  static void MakeCamera() {
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({40, 50, 40});
    go->transform()->SetRotation(engine::Quaternion::Euler(90, 0, 0));
    engine::Camera* cam = go->AddComponent<engine::Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(20);
  }

  // Brings the host from its current state to a loaded driver. It serves both SetUp and the
  // restart inside the test, so it must not count on anything left from an earlier Lua state.
  void StartDriver() {
    if (!Host_().CanLoad()) Host_().StartInit();
    ASSERT_TRUE(Host_().CanLoad());
    Host_().LoadLuaBundle("lua_sweep");
    Host_().Initiate();
    MakeCamera();
    // The description has to be run before the driver's source, so that SweepClasses is already
    // defined when the driver loads.
    Run(DescribeRegistry(lua().registry()));
    Run(ReadText(std::string(VANTOR_SOURCE_DIR) + "/tests/sweep/SweepDriver.lua"));
    // Remembers which Lua state the driver was loaded into; HostChanged compares against this.
    generation_ = lua().generation();
  }

  // Calls a driver function with one argument. An error that escapes the driver fails the test,
  // unlike the Lua errors of swept calls. EXPECT is used because a gtest ASSERT cannot return from
  // a function that has a result.
  LuaValue Driver(const char* name, const LuaValue& arg) {
    engine::LuaError error;
    const LuaValue v = lua().GetFunction(std::string("SweepDriver.") + name).Call({arg}, &error);
    EXPECT_FALSE(error.failed) << "the driver failed: " << error.message << "\n" << error.traceback;
    return v;
  }

  // A call that restarted the host (a restart, a quit) leaves a new state: the sweep goes on in it.
  bool HostChanged() {
    engine::LuaState* s = Host_().mainState();
    // The order of the tests matters: the generation is read only from a state that exists and is
    // alive. Comparing it catches a restart that has already put a fresh, healthy state in place
    // of the old one.
    return s == nullptr || !s->alive() || s->generation() != generation_ || !Host_().CanLoad();
  }

  uint64_t generation_ = 0;
};

// Runs the driver's numbered calls for one class until Run answers false. Each call is followed by
// the driver's Frame function and one engine frame, so that work the call left for later also runs
// under the guard and is reported under that call's name.
TEST_P(LuaSweep, HostileCallsEndInLuaErrors) {
  const std::string name = GetParam();
  ASSERT_TRUE(Driver("Setup", LuaValue(name)).AsBool()) << name;
  int restarts = 0;
  int calls = 0;
  for (int i = 1;; ++i) {
    if (HostChanged()) {
      // The count is raised before the comparison, so 19 restarts are accepted and the twentieth
      // fails the test.
      ASSERT_LT(++restarts, 20) << "the host keeps restarting";
      // The change was caused by the round before, hence i - 1. Call i has not run yet, so after
      // the new Setup the numbering goes on without repeating or skipping a call.
      sweep::Begin("restarting the host after call " + std::to_string(i - 1) + " of " + name);
      Host_().DestroyLuaState();
      StartDriver();
      ASSERT_TRUE(Driver("Setup", LuaValue(name)).AsBool());
      sweep::End();
    }
    if (!Driver("Run", LuaValue(i)).AsBool()) break;
    ++calls;
    lua().GetFunction("SweepDriver.Frame").Call({});
    const std::string last = sweep::Last();
    // The prefix is added only once. If no new name was given since the previous frame, the label
    // already starts with it and is used again as it is.
    sweep::Begin(last.starts_with("the frame after ") ? last : "the frame after " + last);
    Frames(1);
    sweep::End();
    // A fatal assertion inside a helper returns only from that helper, so the loop has to check
    // for it and stop.
    if (HasFatalFailure()) return;
  }
  const std::string stats = lua().GetFunction("SweepDriver.Stats").Call({}).AsString();
  std::printf("%s: %d calls, %s, %d restarts%s; slowest:\n%s", name.c_str(), calls, stats.c_str(), restarts,
              sweep::CountsAllocations() ? "" : " (allocations not counted in this build)",
              sweep::Slowest(3).c_str());
}

// Test names may hold only letters, digits and underscores, so a class A.B runs as A_B and "_G" as
// Globals. The results must also differ from each other, or gtest refuses the suite.
std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string s = info.param == "_G" ? "Globals" : info.param;
  std::replace(s.begin(), s.end(), '.', '_');
  return s;
}

INSTANTIATE_TEST_SUITE_P(Classes, LuaSweep, testing::ValuesIn(SweptClasses()), TestName);

}  // namespace
