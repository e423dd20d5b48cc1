/*
 * Turns saved JSON templates from an in-memory asset bundle into live objects and checks event
 * order, references, placement, renderer fields and rejected documents. Most tests load an
 * ObjectTemplate from a bundle, instantiate it and inspect the result. TemplateProbe is the
 * witness: SetUp registers it by name so that the JSON can ask for it, and it keeps the values its
 * saved fields gave while it appends its callbacks to one shared list. That list outlives a test,
 * so it is cleared in SetUp and again before a step whose events are wanted alone.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/SavedFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/log/LogCapture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "support/EngineTest.h"

using namespace engine;
using vtest::Bytes;

namespace {

// The static is built on first use, and returning a reference lets probes append to the same list
// that the tests compare and clear.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Records its engine events and keeps what its saved fields said.
class TemplateProbe : public Behaviour {
 public:
  // The label has to be read first, because the event pushed right after it and the later ones
  // carry it. Each probe in kTree has its own label, so the strings alone show whose turn it was.
  void ReadSavedFields(const SavedFields& f) override {
    label = f.GetString("label");
    Events().push_back("fields " + label);
    target = f.GetGameObject("target");
    // The saved ref names the component's own id, such as 20 for the probe on A, not the id of the
    // object that carries it.
    other = f.GetComponent<TemplateProbe>("other");
    ints = f.GetInts("ints");
    strings = f.GetStrings("strings");
    // One list may mix objects, assets and empty entries, so each element is a SavedReference with
    // an object side and an asset side.
    items = f.GetReferences("items");
    texture = f.GetAsset<Texture2D>("texture");
  }
  void OnAfterLoad() override { Events().push_back("afterload " + label); }
  void Awake() override { Events().push_back("awake " + label); }
  void OnEnable() override { Events().push_back("enable " + label); }
  void Start() override { Events().push_back("start " + label); }

  std::string label;
  // Both pointers are plain and own nothing; only the texture below is held by shared ownership.
  GameObject* target = nullptr;
  TemplateProbe* other = nullptr;
  std::vector<int> ints;
  std::vector<std::string> strings;
  std::vector<SavedReference> items;
  std::shared_ptr<Texture2D> texture;
};

// Root has the children A and B, and A has the child A1. Parents come before their children, but
// ids need not ascend: 4 stands before 3. B is inactive and A1's probe is disabled, which tells
// apart what each state lets through. Root refers forward to 3 and 20, B refers back to 10, and no
// entry has the id 999.
const char* kTree = R"({"objects": [
  {"id": 1, "name": "Root", "position": [1, 2, 3], "components": [
    {"id": 10, "type": "TemplateProbe", "fields": {
      "label": "root", "target": {"ref": 3}, "other": {"ref": 20},
      "ints": [4, 5, 6], "strings": ["x", "y"], "texture": {"asset": "t.png", "type": "Texture2D"},
      "items": [{"ref": 2}, {"asset": "t.png"}, null, {"ref": 999}]}}]},
  {"id": 2, "name": "A", "parent": 1, "position": [0, 1, 0], "components": [
    {"id": 20, "type": "TemplateProbe", "fields": {"label": "a"}}]},
  {"id": 4, "name": "A1", "parent": 2, "components": [
    {"type": "TemplateProbe", "enabled": false, "fields": {"label": "a1"}}]},
  {"id": 3, "name": "B", "parent": 1, "active": false, "components": [
    {"type": "TemplateProbe", "fields": {"label": "b", "other": {"ref": 10}}}]}
]})";

class TemplateTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    vtest::EngineTest::SetUp();
    ComponentRegistry::Register<TemplateProbe>("TemplateProbe");
    Events().clear();
  }
  void TearDown() override {
    // The set of loaded bundles is reached through a static call, so it is emptied here; the next
    // test builds its own bundle with the same entry names, such as Tree.prefab.
    for (const auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) bundle->Unload(false);
    vtest::EngineTest::TearDown();
  }
  static std::shared_ptr<AssetBundle> Load(std::vector<vtest::Entry> entries) {
    return AssetBundle::LoadFromMemory(vtest::BuildBundle(entries));
  }
};

}  // namespace

TEST_F(TemplateTest, FieldsThenAfterLoadThenEventsTopDown) {
  auto bundle = Load({{"ui/Tree.prefab", "template", Bytes(kTree)}, {"t.png", "texture", vtest::SmallPng()}});
  // The entry is stored under ui/ yet is found by its file name alone. Other tests leave off the
  // extension as well.
  auto tree = bundle->LoadAsset<ObjectTemplate>("Tree.prefab");
  ASSERT_NE(tree, nullptr);
  GameObject* root = Instantiate(tree);
  ASSERT_NE(root, nullptr);
  // The load goes in passes over the whole tree: all fields are read before the first OnAfterLoad,
  // and all of those run before the first Awake. Waking then goes top down, with OnEnable right
  // after Awake on the same object. The disabled a1 awakes without OnEnable, and b on its inactive
  // object gets neither.
  EXPECT_EQ(Events(), (std::vector<std::string>{"fields root", "fields a", "fields a1", "fields b", "afterload root",
                                                "afterload a", "afterload a1", "afterload b", "awake root",
                                                "enable root", "awake a", "enable a", "awake a1"}));
  Events().clear();
  Frames(1);
  // Start waits for the next frame and reaches only the two probes that were enabled, so a1 and b
  // are absent.
  EXPECT_EQ(Events(), (std::vector<std::string>{"start root", "start a"}));

  EXPECT_EQ(root->name(), "Root(Clone)");
  EXPECT_EQ(root->transform()->position(), Vector3(1, 2, 3));
  Transform* a = root->transform()->Find("A");
  ASSERT_NE(a, nullptr);
  // The saved position is local: A's (0, 1, 0) under the root's (1, 2, 3) gives (1, 3, 3) in the
  // world.
  EXPECT_EQ(a->position(), Vector3(1, 3, 3));
  EXPECT_FALSE(root->transform()->Find("B")->gameObject()->activeSelf());
}

TEST_F(TemplateTest, ReferencesPointIntoTheirOwnInstance) {
  auto bundle = Load({{"Tree.prefab", "template", Bytes(kTree)}, {"t.png", "texture", vtest::SmallPng()}});
  auto tree = bundle->LoadAsset<ObjectTemplate>("Tree");
  LogCapture log;
  // Two instances of one template are needed here: a reference that led to a shared object or to
  // the first copy would pass with a single instance.
  GameObject* first = tree->Instantiate();
  GameObject* second = tree->Instantiate();
  auto* probe = second->GetComponent<TemplateProbe>();
  ASSERT_NE(probe, nullptr);
  GameObject* b = second->transform()->Find("B")->gameObject();
  EXPECT_EQ(probe->target, b);
  EXPECT_EQ(probe->other, second->transform()->Find("A")->gameObject()->GetComponent<TemplateProbe>());
  // B refers back to the probe on Root, so the two probes end up in a loop of references, and both
  // directions must resolve.
  EXPECT_EQ(b->GetComponent<TemplateProbe>()->other, probe);
  EXPECT_NE(first->GetComponent<TemplateProbe>()->target, b);
  EXPECT_EQ(probe->ints, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(probe->strings, (std::vector<std::string>{"x", "y"}));
  auto texture = bundle->LoadAsset<Texture2D>("t.png");
  // This compares pointers: the field holds the very texture the bundle hands out, not a second
  // copy of it.
  EXPECT_EQ(probe->texture, texture);
  // Entries that resolve to nothing keep their slot, so four saved items stay four and the indexes
  // do not shift. The null and the ref to 999 both read as empty, and the missing id is logged
  // too.
  ASSERT_EQ(probe->items.size(), 4u);
  EXPECT_EQ(probe->items[0].object, second->transform()->Find("A")->gameObject());
  EXPECT_EQ(probe->items[1].asset, texture);
  EXPECT_FALSE(probe->items[2]);
  EXPECT_FALSE(probe->items[3]);
  EXPECT_TRUE(log.Contains("missing local id 999"));
}

TEST_F(TemplateTest, PlacementUnderAParentAndInTheWorld) {
  auto bundle = Load({{"Tree.prefab", "template", Bytes(kTree)}, {"t.png", "texture", vtest::SmallPng()}});
  auto tree = bundle->LoadAsset<ObjectTemplate>("Tree");
  GameObject* holder = GameObject::Create("holder");
  holder->transform()->SetPosition(Vector3(10, 0, 0));
  GameObject* local = tree->Instantiate(holder->transform());
  EXPECT_EQ(local->transform()->parent(), holder->transform());
  // The holder's (10, 0, 0) plus the saved (1, 2, 3) gives (11, 2, 3).
  EXPECT_EQ(local->transform()->position(), Vector3(11, 2, 3));  // the saved local position is kept
  GameObject* placed = tree->Instantiate(Vector3(0, 0, 5), Quaternion::Euler(0, 90, 0), holder->transform());
  // Here the given position is a world position and replaces the saved one, so the holder's offset
  // of 10 does not show. The turn is about the y axis and A's offset lies along that axis, so A
  // stays straight above at (0, 1, 5).
  EXPECT_EQ(placed->transform()->position(), Vector3(0, 0, 5));
  EXPECT_EQ(placed->transform()->Find("A")->position(), Vector3(0, 1, 5));

  // Under an inactive parent nothing wakes until the parent does.
  holder->SetActive(false);
  Events().clear();
  tree->Instantiate(holder->transform());
  // Calling rfind with position 0 can match only at the start of the string, which makes it a test
  // for the prefix.
  EXPECT_EQ(
      std::count_if(Events().begin(), Events().end(), [](const std::string& e) { return e.rfind("awake", 0) == 0; }),
      0);
  holder->SetActive(true);
  // The new instance wakes root, a and a1, while b still sits on an inactive object. The two
  // instances made earlier under the holder are activated again as well, but they have had their
  // Awake, so the count stays at 3.
  EXPECT_EQ(
      std::count_if(Events().begin(), Events().end(), [](const std::string& e) { return e.rfind("awake", 0) == 0; }),
      3);
}

TEST_F(TemplateTest, RenderComponentsReadTheirFields) {
  auto bundle = Load({
      {"route.mat", "material", Bytes(R"({"shader": "Unlit/Texture"})")},
      {"PathLine.prefab", "template", Bytes(R"({"objects": [{"name": "PathLine", "layer": 9, "components": [
        {"type": "LineRenderer", "fields": {"materials": [{"asset": "route.mat", "type": "Material"}],
           "positions": [[0, 0, 0], [1, 0, 2]], "widthMultiplier": 0.5, "useWorldSpace": false,
           "startColor": [1, 0, 0]}},
        {"type": "MeshRenderer", "enabled": false}]}]})")},
  });
  GameObject* line = Instantiate(bundle->LoadAsset<ObjectTemplate>("PathLine.prefab"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->layer(), 9);
  auto* lr = line->GetComponent<LineRenderer>();
  ASSERT_NE(lr, nullptr);
  // The material in the list is the same object that the bundle returns for the bare name route,
  // so the renderer shares it.
  EXPECT_EQ(lr->sharedMaterial(), bundle->LoadAsset<Material>("route"));
  EXPECT_EQ(lr->positionCount(), 2);
  EXPECT_EQ(lr->GetPosition(1), Vector3(1, 0, 2));
  // 0.5 has an exact binary form, so an exact comparison holds.
  EXPECT_EQ(lr->widthMultiplier(), 0.5f);
  EXPECT_FALSE(lr->useWorldSpace());
  // Three numbers are enough for a colour: the result equals Color::red, alpha included.
  EXPECT_EQ(lr->startColor(), Color::red);
  // The enabled flag stands beside the type in the document, not inside its fields.
  EXPECT_FALSE(line->GetComponent<MeshRenderer>()->enabled());
}

TEST_F(TemplateTest, BadDocumentsFailToLoadAndUnknownTypesAreLeftOut) {
  // Broken documents do not stop the bundle from loading; each fails alone when it is asked for as
  // a template. A parent must be listed before its child, although field references may point
  // forward. Objects and components draw their ids from one pool, which is why an object and its
  // own component cannot both be 1.
  auto bundle = Load({
      {"two.prefab", "template", Bytes(R"({"objects": [{"name": "a"}, {"name": "b"}]})")},
      {"forward.prefab", "template", Bytes(R"({"objects": [{"id": 1, "name": "a", "parent": 2}, {"id": 2}]})")},
      {"dup.prefab", "template", Bytes(R"({"objects": [{"id": 1, "components": [{"id": 1, "type": "X"}]}]})")},
      {"json.prefab", "template", Bytes(R"({"objects": [)")},
      {"unknown.prefab", "template", Bytes(R"({"objects": [{"name": "u", "components": [
          {"type": "NoSuchComponent"}, {"type": "TemplateProbe", "fields": {"label": "kept", "ints": [1, "2", 3]}}]}]})")},
  });
  LogCapture log;
  const std::pair<const char*, const char*> cases[] = {
      {"two.prefab", "must have exactly one root object, not 2"},
      {"forward.prefab", "names the parent 2, which is not an earlier object"},
      {"dup.prefab", "the id 1 is used twice"},
      {"json.prefab", "is not valid JSON"},
  };
  // One log capture spans all the cases, so each case looks for wording that belongs to its own
  // failure.
  for (const auto& [name, message] : cases) {
    EXPECT_EQ(bundle->LoadAsset<ObjectTemplate>(name), nullptr) << name;
    EXPECT_TRUE(log.Contains(message)) << name;
  }
  // An unknown component type costs only that component: the object and the probe listed after it
  // are still made.
  GameObject* u = Instantiate(bundle->LoadAsset<ObjectTemplate>("unknown"));
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(log.Contains("Unknown component type 'NoSuchComponent' on 'u'"));
  auto* probe = u->GetComponent<TemplateProbe>();
  ASSERT_NE(probe, nullptr);
  // The string "2" is dropped, not converted, and the rest close up: [1, "2", 3] gives {1, 3}.
  // This differs from reference lists, where an empty entry keeps its place.
  EXPECT_EQ(probe->ints, (std::vector<int>{1, 3}));
  EXPECT_TRUE(log.Contains("Saved field 'ints' of TemplateProbe on 'u' in template 'unknown.prefab'"));
  // A null template gives a null object, so the result of a failed LoadAsset can be passed
  // straight on.
  EXPECT_EQ(Instantiate(nullptr), nullptr);
}
