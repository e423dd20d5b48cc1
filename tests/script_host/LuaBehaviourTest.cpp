/*
 * Runs small Lua modules in the script host and checks what passes between an engine component and
 * its Lua table: lifecycle events, calls by name, module switches, errors and typed fields. The
 * recorder module appends each event to the global list Events, and the fixture's Events() reads
 * and empties it, so a comparison sees just what happened since the last read. The later fixture
 * builds inactive objects and covers the schema, whose values lie in the lists items, ints and
 * strings until they are copied into the module's table.
 */
#include "script_host/LuaBehaviour.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/LogCapture.h"
#include "script_host/LuaBehaviourBase.h"
#include "script_host/MyLuaTable.h"
#include "script_host/ScriptHostFixture.h"
#include "support/ClientLog.h"

using engine::LogCapture;
using engine::LuaValue;

namespace {

// Every event a module receives, in order, in the global list Events.
const char* kRecorder = R"lua(
  local M = {}
  local function note(self, what) table.insert(Events, (self.tag or "") .. what) end
  function M:Awake() note(self, "Awake") end
  function M:Start() note(self, "Start") end
  function M:OnEnable() note(self, "OnEnable") end
  function M:OnDisable() note(self, "OnDisable") end
  function M:Update() note(self, "Update") end
  function M:LateUpdate() note(self, "LateUpdate") end
  function M:OnDestroy() note(self, "OnDestroy") end
  function M:OnApplicationPause(p) note(self, "Pause:" .. tostring(p)) end
  function M:OnApplicationFocus(f) note(self, "Focus:" .. tostring(f)) end
  function M:Twice(n) return n * 2 end
  function M:Raise() error("bad thing") end
  return M
)lua";

// Methods called by name in turns, one with a long name, and one that switches its object's module while
// it runs.
const char* kNames = R"lua(
  local M = {}
  function M:A() return "a" end
  function M:B(x) return "b" .. tostring(x) end
  M["AMethodNameLongerThanMostOthers"] = function(self) return "long" end
  function M:Switch() Lua.SetLua("Other", self.gameObject) return 7 end
  return M
)lua";

// A module that, while its table is being made, reaches its own component and asks for that table.
const char* kReacher = R"lua(
  Runs = (Runs or 0) + 1
  local b = GameObject.Find("Reacher"):GetComponent("LuaBehaviour")
  Reached = tostring(b.LuaTable)
  return { tag = "reacher" }
)lua";

// Starts the script host with six modules. The recorder source is loaded under two names,
// Utils/LuaData, which a component uses by default, and Recorder, so a test can see the events of
// the default module as well as those of a named one.
class LuaBehaviourTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    StartWithScripts("lua_test", {Script("Utils/LuaData", kRecorder), Script("Recorder", kRecorder),
                                  Script("Other", "return { tag = 'other:', Awake = function(self) table.insert(Events, 'other:Awake') end }"),
                                  Script("Fields", "return {}"), Script("Names", kNames),
                                  Script("Reacher", kReacher)});
    Host_().LoadLuaBundle("lua_test");
    Host_().Initiate();
    // The list has to exist before a component is added, because the recorder's table.insert would
    // raise an error on nil.
    Run("Events = {}");
  }

  // Returns the recorded events and puts a new empty list in place, so a call whose result is
  // dropped serves to clear the list. Lua lists count from 1.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    const engine::LuaTable events = lua().GetTable("Events");
    for (int i = 1; i <= events.Length(); ++i) out.push_back(events.Get(i).AsString());
    Run("Events = {}");
    return out;
  }
  using Names = std::vector<std::string>;
};

TEST_F(LuaBehaviourTest, DefaultScriptGetsEveryEventButTheFrameOnes) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  LuaBehaviourBase* b = go->AddComponent<LuaBehaviourBase>();
  EXPECT_EQ(b->lua, "Utils/LuaData");
  EXPECT_EQ(Events(), (Names{"Awake", "OnEnable"}));
  // Three frames bring one Start and no Update or LateUpdate, though the recorder defines both:
  // LuaBehaviourBase doesn't pass the frame events on.
  Frames(3);
  EXPECT_EQ(Events(), (Names{"Start"}));
  engine::Engine::Instance().SetApplicationPause(true);
  engine::Engine::Instance().SetApplicationFocus(false);
  b->SetEnabled(false);
  EXPECT_EQ(Events(), (Names{"Pause:true", "Focus:false", "OnDisable"}));
  // Enabled again first, so that destroying the object has an OnDisable to send ahead of
  // OnDestroy.
  b->SetEnabled(true);
  engine::Object::Destroy(go);
  Frames(1);
  EXPECT_EQ(Events(), (Names{"OnEnable", "OnDisable", "OnDestroy"}));
  Frames(2);
  EXPECT_TRUE(Events().empty());  // the component is gone; nothing more reaches Lua
}

TEST_F(LuaBehaviourTest, NamedScriptGetsTheFrameEventsAndItsTableEntries) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  auto* b = go->AddComponent<LuaBehaviour>();
  // The object is active, so AddComponent has already woken the default module. The switch sends
  // Awake to the new module but no second OnEnable, and the old one hears neither OnDisable nor
  // OnDestroy.
  b->SetScript("Recorder");
  EXPECT_EQ(Events(), (Names{"Awake", "OnEnable", "Awake"}));  // default module, then the named one
  Frames(2);
  EXPECT_EQ(Events(), (Names{"Start", "Update", "LateUpdate", "Update", "LateUpdate"}));
  const engine::LuaTable t = b->LuaTable();
  // The component puts these three entries into the module's table, which is how a script gets
  // from self back to the engine objects.
  EXPECT_EQ(t.Get("gameObject").AsObject(), go);
  EXPECT_EQ(t.Get("transform").AsObject(), go->transform());
  EXPECT_EQ(t.Get("behaviour").AsObject(), b);
  // Twice is declared with a colon, so the table goes in as self and 21 arrives as n.
  EXPECT_EQ(b->CallMethod("Twice", LuaValue(21)).AsNumber(), 42);
}

TEST_F(LuaBehaviourTest, TwoComponentsOfOneScriptHaveTwoTables) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  auto* a = go->AddComponent<LuaBehaviour>();
  auto* b = go->AddComponent<LuaBehaviour>();
  a->SetScript("Recorder");
  b->SetScript("Recorder");
  ASSERT_TRUE(a->LuaTable().valid());
  EXPECT_FALSE(a->LuaTable() == b->LuaTable());
  // Only one of the two tables gets a tag, so the prefix shows which component an event came from.
  a->LuaTable().Set("tag", LuaValue("a:"));
  // Drops the Awake and OnEnable entries left by the setup.
  Events();
  Frames(1);
  // The frame goes phase by phase, not component by component: both get Start before either gets
  // Update, in the order they were added.
  EXPECT_EQ(Events(), (Names{"a:Start", "Start", "a:Update", "Update", "a:LateUpdate", "LateUpdate"}));
}

TEST_F(LuaBehaviourTest, MissingMethodsAreNilAndLookedUpOnce) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  auto* b = go->AddComponent<LuaBehaviour>();
  b->SetScript("Recorder");
  // Lua calls __index when a key is absent from the table, so Lookups counts the misses that
  // really reach it. The first "Nope" makes it 1, the second is answered from memory although it
  // has an argument, and the empty name never asks the table.
  Run("Lookups = 0 setmetatable(Lua.GetLua(GameObject.Find('Holder')), { __index = function() Lookups = Lookups + 1 end })");
  EXPECT_TRUE(b->CallMethod("Nope").isNil());
  EXPECT_TRUE(b->CallMethod("Nope", LuaValue(1)).isNil());
  EXPECT_TRUE(b->CallMethod("").isNil());
  EXPECT_EQ(lua().GetGlobal("Lookups").AsNumber(), 1);
}

TEST_F(LuaBehaviourTest, ScriptErrorsAreWarningsInTheFormatExceptionForm) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  auto* b = go->AddComponent<LuaBehaviour>();
  b->SetScript("Recorder");
  LogCapture log;
  EXPECT_TRUE(b->CallMethod("Raise").isNil());
  bool found = false;
  for (const engine::LogEntry& e : log.Entries()) {
    if (e.type == engine::LogType::Warning && e.message.find("bad thing\nLua (at Recorder:") != std::string::npos) {
      // The message must end in the closing bracket with no ": " left before it, which shows that
      // the tail of the error's source was cut off.
      found = e.message.back() == ')' && e.message.find(": )") == std::string::npos;
    }
  }
  if (vtest::kClientLogOn) EXPECT_TRUE(found);
  EXPECT_EQ(b->CallMethod("Twice", LuaValue(2)).AsNumber(), 4);  // the component keeps working
}

TEST_F(LuaBehaviourTest, CallsByNameInTurnsReachTheirOwnMethods) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  auto* b = go->AddComponent<LuaBehaviour>();
  b->SetScript("Names");
  // Calls the same name twice running, then changes names, with a missing one in between, so a
  // remembered method or miss must not answer for another name. The second round meets names that
  // have all been looked up before.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(b->CallMethod("A").AsString(), "a");
    EXPECT_EQ(b->CallMethod("A").AsString(), "a");
    EXPECT_EQ(b->CallMethod("B", LuaValue(i)).AsString(), "b" + std::to_string(i));
    EXPECT_TRUE(b->CallMethod("Nope").isNil());
    EXPECT_TRUE(b->CallMethod("Nope").isNil());
    EXPECT_EQ(b->CallMethod("AMethodNameLongerThanMostOthers").AsString(), "long");
    EXPECT_EQ(b->CallMethod("AMethodNameLongerThanMostOthers").AsString(), "long");
    EXPECT_TRUE(b->CallMethod("a").isNil());  // names are exact
  }
}

TEST_F(LuaBehaviourTest, AMethodOrTableDisposedThroughACopyIsNeverCalledAgain) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  auto* b = go->AddComponent<LuaBehaviour>();
  b->SetScript("Names");
  // Calls B once so that the component has already looked the method up before its reference is
  // disposed.
  ASSERT_EQ(b->CallMethod("B", LuaValue(1)).AsString(), "b1");
  engine::LuaFunction copy = b->module()->GetFunction("B");
  // Kept to prove later that the decoy really took over the freed slot.
  const int slot = copy.ref();
  copy.Dispose();
  // The freed slot goes to the next reference taken: it must not be what the call by name reaches.
  Run("function Decoy() Events = 'decoy called' end");
  const engine::LuaFunction decoy = lua().GetFunction("Decoy");
  // Without the same slot number the rest would prove nothing, since a stale reference couldn't
  // reach the decoy.
  ASSERT_EQ(decoy.ref(), slot);
  EXPECT_TRUE(b->CallMethod("B", LuaValue(1)).isNil());
  // Decoy would turn Events into a string. It is still a table here, which AsString reads as
  // empty.
  EXPECT_TRUE(lua().GetGlobal("Events").AsString().empty());

  ASSERT_EQ(b->CallMethod("A").AsString(), "a");
  // The same for the table: A has just worked, yet once a copy of the table is disposed the call
  // gives nil instead of using the remembered method.
  engine::LuaTable table = b->LuaTable();
  table.Dispose();
  EXPECT_TRUE(b->CallMethod("A").isNil());
}

// Switch replaces the module of its own object while it is still running. Its return value 7 must
// reach the caller all the same, and the next call goes to Other, which has no such method.
TEST_F(LuaBehaviourTest, AMethodMaySwitchTheModuleOfItsOwnComponent) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  auto* b = go->AddComponent<LuaBehaviour>();
  b->SetScript("Names");
  EXPECT_EQ(b->CallMethod("Switch").AsNumber(), 7);  // the calling module is released meanwhile
  EXPECT_EQ(b->lua, "Other");
  EXPECT_TRUE(b->CallMethod("Switch").isNil());
}

// The component's table is made once: asked for again by its own script meanwhile, there is none yet.
TEST_F(LuaBehaviourTest, AModuleReachingItsComponentWhileItIsMadeFindsNoTableYet) {
  engine::GameObject* go = engine::GameObject::Create("Reacher");
  // Keeps Awake back until the script name is set, so activating the object makes the Reacher
  // module directly and not the default one first.
  go->SetActive(false);
  auto* b = go->AddComponent<LuaBehaviour>();
  b->lua = "Reacher";
  go->SetActive(true);
  // Runs counts how often the module's source was executed. With 1, the request for LuaTable from
  // inside did not start a second build, which would ask again in turn and never end.
  EXPECT_EQ(lua().GetGlobal("Runs").AsNumber(), 1);
  EXPECT_EQ(lua().GetGlobal("Reached").AsString(), "nil");
  ASSERT_NE(b->module(), nullptr);
  EXPECT_EQ(b->LuaTable().Get("tag").AsString(), "reacher");
  engine::Object::Destroy(go);
  Frames(1);
}

TEST_F(LuaBehaviourTest, FormatExceptionCutsTheSource) {
  struct Case {
    const char* source;
    const char* at;
  };
  // The last two characters of the source are dropped, normally the ": " after the line number.
  // Sources shorter than two characters give the placeholder, while ": " alone is long enough and
  // leaves an empty place.
  const Case cases[] = {{"Game:12: ", "Game:12"}, {"", "<no source>"}, {"x", "<no source>"}, {": ", ""}};
  for (const Case& c : cases) {
    engine::LuaError e;
    e.failed = true;
    e.message = "oops";
    e.source = c.source;
    EXPECT_EQ(MyLuaTable::FormatException(e), std::string("oops\nLua (at ") + c.at + ")") << c.source;
  }
}

TEST_F(LuaBehaviourTest, SetScriptSwitchesWithoutOnDestroy) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  auto* b = go->AddComponent<LuaBehaviour>();
  b->SetScript("Recorder");
  const engine::LuaTable first = b->LuaTable();
  Events();
  // Naming the current script again changes nothing: no second Awake, and the table stays the same
  // one.
  b->SetScript("Recorder");
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(b->LuaTable() == first);

  b->SetScript("Other");
  EXPECT_EQ(Events(), (Names{"other:Awake"}));
  // The variable is a copy taken before the switch and still turns invalid, so whoever keeps a
  // table must ask valid() again after SetScript.
  EXPECT_FALSE(first.valid());  // the old module was released
  Frames(1);
  EXPECT_TRUE(Events().empty());  // "Other" has no Start and no frame methods
}

// A component whose script can't be found still has to live through frames and destruction. The
// table stays invalid, calls by name give nil, and the closing steps have no expectation but to
// run through.
TEST_F(LuaBehaviourTest, MissingScriptGivesAModuleWithoutTable) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  auto* b = go->AddComponent<LuaBehaviour>();
  LogCapture log;
  b->SetScript("Absent");
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No lua: Absent"));
  EXPECT_FALSE(b->LuaTable().valid());
  EXPECT_TRUE(b->CallMethod("Awake").isNil());
  Frames(2);
  engine::Object::Destroy(go);
  Frames(1);
}

TEST_F(LuaBehaviourTest, ReferencesThatSurviveARestartStaySilent) {
  engine::GameObject* go = engine::GameObject::Create("Main");
  engine::Object::DontDestroyOnLoad(go);
  auto* b = go->AddComponent<LuaBehaviour>();
  b->SetScript("Recorder");
  // A table held outside any component, to cover references that the component's own cleanup
  // doesn't reach.
  MyLuaTable loose("Recorder");
  ASSERT_TRUE(loose.table().valid());
  Frames(1);

  Host_().DestroyLuaState();
  // Capturing starts after the Lua state is gone, so messages from the shutdown itself don't
  // count. From here on frames, calls, a write, disabling, destroying and disposing must leave no
  // log entry of any type.
  LogCapture log;
  Frames(3);
  EXPECT_TRUE(b->CallMethod("Twice", LuaValue(1)).isNil());
  EXPECT_TRUE(loose.CallMethod("Twice", LuaValue(1)).isNil());
  loose.SetValue("x", LuaValue(1));
  b->SetEnabled(false);
  engine::Object::Destroy(go);
  Frames(1);
  loose.Dispose();
  EXPECT_EQ(log.Entries().size(), 0u);
}

// ---- Schema and fields.

class LuaBehaviourSchemaTest : public LuaBehaviourTest {
 protected:
  // Schema lines have the form "type name". They are just stored here, without UpdateSchema; tests
  // that ask for a field right away rely on GetFakeFields to parse them.
  LuaBehaviour* Make(std::vector<std::string> schema) {
    engine::GameObject* go = engine::GameObject::Create("Fields");
    go->SetActive(false);  // no events while the test sets the fields up
    auto* b = go->AddComponent<LuaBehaviour>();
    b->schema = std::move(schema);
    return b;
  }
  // Gives a copy of the first field with that name. ADD_FAILURE doesn't end the test, so a missing
  // name yields a default field and the caller runs on. Fetch a field again after a schema change,
  // since its position may have moved.
  static LuaBehaviour::FakeField Field(LuaBehaviour* b, const std::string& name) {
    for (const auto& f : b->GetFakeFields())
      if (f.name == name) return f;
    ADD_FAILURE() << "no field " << name;
    return {};
  }
};

TEST_F(LuaBehaviourSchemaTest, ValuesAreStoredByCategoryAndPosition) {
  LuaBehaviour* b = Make({"int a", "float b", "bool c", "string d"});
  b->SetValue(Field(b, "a"), LuaValue(7));
  b->SetValue(Field(b, "b"), LuaValue(1.5f));
  b->SetValue(Field(b, "c"), LuaValue(true));
  b->SetValue(Field(b, "d"), LuaValue("text"));
  // int, float and bool share one list of int32 in the order of declaration: 7, then the bit
  // pattern of 1.5f, then 1 for true. Strings are counted apart, so d is at index 0 although it is
  // declared fourth.
  EXPECT_EQ(b->ints, (std::vector<int32_t>{7, std::bit_cast<int32_t>(1.5f), 1}));
  EXPECT_EQ(b->strings, (std::vector<std::string>{"text"}));
  EXPECT_EQ(Field(b, "b").GetValue().AsNumber(), 1.5);
  EXPECT_EQ(Field(b, "c").GetValue().AsBool(), true);

  std::vector<std::string> order;
  for (const auto& f : b->GetFakeFields()) order.push_back(f.name);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(LuaBehaviourSchemaTest, ChangingTheSchemaKeepsValuesWhoseNameAndTypeStay) {
  LuaBehaviour* b = Make({"int a", "int b"});
  b->ints = {5, 7};
  // Ties the values to the old names, a to 5 and b to 7, before the schema changes.
  b->UpdateSchema();
  b->schema = {"int b", "float a"};
  b->UpdateSchema();
  // b moves from index 1 to index 0 and takes its 7 along. a was an int and is now a float, so its
  // 5 is dropped and it starts at 0.
  EXPECT_EQ(b->ints, (std::vector<int32_t>{7, 0}));
  EXPECT_EQ(Field(b, "a").GetValue().AsNumber(), 0.0);
  EXPECT_EQ(Field(b, "b").GetValue().AsNumber(), 7);
}

TEST_F(LuaBehaviourSchemaTest, ValueListsShorterThanTheDeclarationsReadDefaults) {
  LuaBehaviour* b = Make({"int a", "int b", "int c", "string s", "string t"});
  b->ints = {4};
  b->strings = {};
  b->UpdateSchema();
  EXPECT_EQ(Field(b, "a").GetValue().AsNumber(), 4);
  EXPECT_EQ(Field(b, "c").GetValue().AsNumber(), 0);
  // With no stored entry a string reads as nil, whereas an int reads as 0.
  EXPECT_TRUE(Field(b, "t").GetValue().isNil());
  b->schema = {"int c", "int a", "string t"};
  b->UpdateSchema();
  // The new order is c, a: c had no stored value and is filled in with 0, and a brings its 4 to
  // index 1. The string list is padded to one empty text for t.
  EXPECT_EQ(b->ints, (std::vector<int32_t>{0, 4}));
  EXPECT_EQ(b->strings, (std::vector<std::string>{""}));
  b->SetValue(Field(b, "t"), LuaValue("x"));  // writes within the padded list
  EXPECT_EQ(b->strings, (std::vector<std::string>{"x"}));
}

TEST_F(LuaBehaviourSchemaTest, MalformedLinesAreSkippedAndTheFirstDeclarationWins) {
  LuaBehaviour* b = Make({"int  twoBlanks", "lonely", "int a b", "  int trimmed  ", "int dup", "string dup",
                          "float dup", "StringBytes ignored", ""});
  std::vector<std::string> names;
  for (const auto& f : b->GetFakeFields()) names.push_back(f.name + ":" + f.type.name);
  // A line needs exactly one blank between two words, though blanks around it are trimmed. Names
  // must be unique within one value list: "string dup" is accepted beside "int dup" because
  // strings are stored apart, but "float dup" would share the list of ints and is dropped. The
  // StringBytes line is skipped without ending the parse.
  EXPECT_EQ(names, (std::vector<std::string>{"trimmed:int", "dup:int", "dup:string"}));
}

TEST_F(LuaBehaviourSchemaTest, AnUnknownTypeStopsTheParse) {
  LuaBehaviour* b = Make({"int a", "Nonsense x", "int b"});
  LogCapture log;
  // Just a, declared before the bad line, is left; the valid b after it is lost too.
  EXPECT_EQ(b->GetFakeFields().size(), 1u);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Not support type: Nonsense"));

  b->ints = {3};
  // The first line is valid, but b must not appear half-applied: the failure on the second keeps
  // the old field a and its 3.
  b->schema = {"int b", "Nonsense y"};
  b->UpdateSchema();  // a failed re-parse leaves the fields as they were
  EXPECT_EQ(Field(b, "a").GetValue().AsNumber(), 3);
}

TEST_F(LuaBehaviourSchemaTest, EngineTypesGoToItemsAndLuaTableFieldsGiveTheirTable) {
  engine::GameObject* target = engine::GameObject::Create("Target");
  auto* tb = target->AddComponent<LuaBehaviour>();
  tb->SetScript("Recorder");
  engine::GameObject* bare = engine::GameObject::Create("Bare");

  LuaBehaviour* b = Make({"GameObject go", "Transform t", "LuaTable peer", "LuaTable none", "int n"});
  b->SetValue(Field(b, "go"), LuaValue(bare));
  b->SetValue(Field(b, "t"), LuaValue(static_cast<engine::Object*>(bare->transform())));
  b->SetValue(Field(b, "peer"), LuaValue(target));
  // This object has no LuaBehaviour, so the field can store it but has no table to give.
  b->SetValue(Field(b, "none"), LuaValue(bare));
  b->SetValue(Field(b, "n"), LuaValue(3));
  // The four engine-typed fields share items, whatever their type; n goes to ints.
  ASSERT_EQ(b->items.size(), 4u);
  // GetValue returns the stored object, GetLuaValue what the script sees, which for a LuaTable
  // field is the table of that object's component.
  EXPECT_EQ(Field(b, "peer").GetValue().AsObject(), target);
  EXPECT_TRUE(Field(b, "peer").GetLuaValue().AsTable() == tb->LuaTable());
  EXPECT_TRUE(Field(b, "none").GetLuaValue().isNil());

  b->SetScript("Fields");  // BindTable copies every field into the new table
  // The table is there at once although the object is still inactive.
  const engine::LuaTable t = b->LuaTable();
  EXPECT_EQ(t.Get("go").AsObject(), bare);
  EXPECT_EQ(t.Get("t").AsObject(), bare->transform());
  EXPECT_TRUE(t.Get("peer").AsTable() == tb->LuaTable());
  EXPECT_EQ(t.Get("n").AsNumber(), 3);
  b->SetValue(Field(b, "n"), LuaValue(9));  // pushed into the table at once
  EXPECT_EQ(t.Get("n").AsNumber(), 9);
}

TEST_F(LuaBehaviourSchemaTest, SavedFieldsOfATemplateReachTheModule) {
  std::string error;
  // The schema is one text with a line per field, and the lists follow the positions within it: 12
  // for range, 1069547520 as the bit pattern of 1.5f for speed, and 1 for on. The ref 3 is the id
  // of the Arrow object further down in the same document.
  const std::string json = R"({"objects": [
    {"id": 1, "name": "Tower", "components": [
      {"id": 2, "type": "LuaBehaviour", "fields": {
        "lua": "Fields", "schema": "int range\nfloat speed\nbool on\nstring label\nGameObject arrow",
        "items": [{"ref": 3}], "ints": [12, 1069547520, 1], "strings": ["north"]}}]},
    {"id": 3, "name": "Arrow", "parent": 1}]})";
  auto doc = engine::ObjectDocument::Parse(vtest::Bytes(json), true, "template 'Tower.prefab'", error);
  ASSERT_TRUE(doc) << error;
  auto source = std::make_shared<engine::ObjectTemplate>(std::move(*doc), std::weak_ptr<engine::AssetBundle>());
  engine::GameObject* tower = source->Instantiate();
  ASSERT_NE(tower, nullptr);
  auto* b = tower->GetComponent<LuaBehaviour>();
  ASSERT_NE(b, nullptr);
  // Read without a frame in between: the saved fields must be in place by the time Instantiate
  // returns, or the module's table would lack them.
  const engine::LuaTable t = b->LuaTable();
  EXPECT_EQ(t.Get("range").AsNumber(), 12);
  EXPECT_EQ(t.Get("speed").AsNumber(), 1.5);
  EXPECT_EQ(t.Get("on").AsBool(), true);
  EXPECT_EQ(t.Get("label").AsString(), "north");
  engine::Object* arrow = t.Get("arrow").AsObject();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->name(), "Arrow");
}

}  // namespace
