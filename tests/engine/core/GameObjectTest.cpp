/*
 * Works on game objects and their hierarchy: lookup, references after destruction, messages, scene
 * survival, layers, limits on parenting, answers from Java and frame hooks. Tests typically build
 * a small tree, make a change and check the tree along with the captured log, because a refused
 * change leaves the tree as it was and logs an error. Listener counts OnClick messages and keeps
 * the last text it was sent. Deferred work, such as destroy events and Java answers, is completed
 * by running a frame.
 */
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/log/LogCapture.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class Listener : public Behaviour {
 public:
  int clicks = 0;
  std::string last;
  // Returning false tells the sender that this component does not know the message, and a message
  // that nobody takes is reported as having no receiver. A click counts whatever its argument, but
  // only a string is kept.
  bool ReceiveMessage(std::string_view method, const MessageArg& arg) override {
    if (method != "OnClick") return false;
    ++clicks;
    if (auto* s = std::get_if<std::string>(&arg)) last = *s;
    return true;
  }
};

using GameObjectTest = vtest::EngineTest;

TEST_F(GameObjectTest, FindByNameAndPathSeesActiveObjectsOnly) {
  GameObject* root = GameObject::Create("Root");
  GameObject* mid = GameObject::Create("Mid");
  GameObject* leaf = GameObject::Create("Leaf");
  mid->transform()->SetParent(root->transform());
  leaf->transform()->SetParent(mid->transform());
  EXPECT_EQ(GameObject::Find("Leaf"), leaf);
  EXPECT_EQ(GameObject::Find("Root/Mid/Leaf"), leaf);
  // A leading slash is accepted and means the same as a path without one, since both start at a
  // root.
  EXPECT_EQ(GameObject::Find("/Root/Mid"), mid);
  EXPECT_EQ(GameObject::Find("Mid/Leaf"), nullptr);  // paths start at a root
  EXPECT_EQ(GameObject::Find("Root/Nope"), nullptr);
  // Leaf's own flag stays on; its inactive parent alone hides it from both kinds of lookup.
  mid->SetActive(false);
  EXPECT_EQ(GameObject::Find("Leaf"), nullptr);
  EXPECT_EQ(GameObject::Find("Root/Mid/Leaf"), nullptr);
  // Transform::Find is relative and sees inactive children.
  EXPECT_EQ(root->transform()->Find("Mid/Leaf"), leaf->transform());
  Object::Destroy(root);
  // Destroy hides the object from Find straight away, with no frame in between.
  EXPECT_EQ(GameObject::Find("Root"), nullptr);
}

TEST_F(GameObjectTest, RefsReadNoneOnceDestroyedAndNeverAliasANewObject) {
  GameObject* a = GameObject::Create("a");
  Ref<GameObject> ref(a);
  Ref<Transform> tref(a->transform());
  EXPECT_EQ(ref.get(), a);
  // The transform goes with its object, so the reference to it reads as none too.
  Object::DestroyImmediate(a);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(tref);
  GameObject* b = GameObject::Create("b");  // may reuse the slot
  EXPECT_FALSE(ref);
  // Two references are equal only if they mean the same object, so even a reused slot must not
  // make the old one match.
  EXPECT_NE(Ref<GameObject>(b), ref);
  EXPECT_FALSE(Ref<GameObject>(nullptr));
}

TEST_F(GameObjectTest, NamedMessagesReachEveryReceiver) {
  GameObject* go = GameObject::Create("button");
  auto* a = go->AddComponent<Listener>();
  auto* b = go->AddComponent<Listener>();
  // Delivery does not end at the first component that accepts the message; both on this object get
  // it.
  go->SendMessage("OnClick", std::string("x"));
  EXPECT_EQ(a->clicks, 1);
  EXPECT_EQ(b->clicks, 1);
  EXPECT_EQ(b->last, "x");

  LogCapture log;
  // With this option a message nobody takes stays silent, while the default below logs it.
  go->SendMessage("OnMissing", {}, SendMessageOptions::DontRequireReceiver);
  EXPECT_EQ(log.Count(LogType::Error), 0u);
  go->SendMessage("OnMissing");
  EXPECT_EQ(log.Count("has no receiver"), 1u);
}

TEST_F(GameObjectTest, BroadcastReachesDescendants) {
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform());
  auto* l = child->AddComponent<Listener>();
  // The root has no listener of its own, so the one click counted must come from the child.
  root->BroadcastMessage("OnClick");
  EXPECT_EQ(l->clicks, 1);
}

TEST_F(GameObjectTest, ComponentLookupInChildrenAndParents) {
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform());
  auto* l = child->AddComponent<Listener>();
  EXPECT_EQ(root->GetComponentInChildren<Listener>(), l);
  // The search upwards starts at the object itself, so it finds the child's own transform and not
  // the root's.
  EXPECT_EQ(child->GetComponentInParent<Transform>(), child->transform());
  child->SetActive(false);
  // Inactive children are passed over unless the argument asks for them.
  EXPECT_EQ(root->GetComponentInChildren<Listener>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Listener>(true), l);
  // The count takes in the starting object: one transform from the root and one from the child.
  EXPECT_EQ(root->GetComponentsInChildren<Transform>(true).size(), 2u);
}

TEST_F(GameObjectTest, SurvivorsStayThroughSceneLoadOthersGo) {
  GameObject* keep = GameObject::Create("keep");
  GameObject* keptChild = GameObject::Create("keptChild");
  keptChild->transform()->SetParent(keep->transform());
  GameObject* drop = GameObject::Create("drop");
  Ref<GameObject> dropRef(drop);
  Object::DontDestroyOnLoad(keep);
  LogCapture log;
  Object::DontDestroyOnLoad(keptChild);  // only roots can be marked
  EXPECT_EQ(log.Count(LogType::Warning), 1u);
  // The request for the child draws a warning, yet the child survives because its root was marked
  // before.
  EXPECT_TRUE(keptChild->survivesSceneLoad());
  Engine::Instance().DestroyAllExceptSurvivors();
  EXPECT_FALSE(dropRef);
  EXPECT_EQ(GameObject::Find("keep/keptChild"), keptChild);
}

TEST_F(GameObjectTest, LayersByName) {
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  // Layer 9 can be given a name, while the name of layer 3 is refused.
  EXPECT_TRUE(LayerMask::SetLayerName(9, "Terrain"));
  EXPECT_FALSE(LayerMask::SetLayerName(3, "Builtin"));
  EXPECT_EQ(LayerMask::LayerToName(9), "Terrain");
  // Each layer is one bit: layer 5 gives 32 and layer 9 gives 512, together 544.
  EXPECT_EQ(LayerMask::GetMask({"UI", "Terrain"}), (1u << 5) | (1u << 9));
}

TEST_F(GameObjectTest, ComponentNameIsItsObjectName) {
  GameObject* go = GameObject::Create("first");
  auto* l = go->AddComponent<Listener>();
  EXPECT_EQ(l->name(), "first");
  // A component has no name of its own: renaming through it renames the object, and its other
  // components show the new name.
  l->SetName("second");
  EXPECT_EQ(go->name(), "second");
  EXPECT_EQ(go->transform()->name(), "second");
}

TEST_F(GameObjectTest, TagsAndHideFlags) {
  GameObject* go = GameObject::Create("t");
  EXPECT_EQ(go->tag(), "Untagged");
  go->SetTag("Player");
  EXPECT_EQ(GameObject::FindWithTag("Player"), go);
  go->SetHideFlags(HideFlags::HideAndDontSave);
  EXPECT_EQ(go->hideFlags(), HideFlags::HideAndDontSave);
}

TEST_F(GameObjectTest, ParentingUnderOwnDescendantIsRefused) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  b->transform()->SetParent(a->transform());
  LogCapture log;
  // This would close a loop from a to b and back to a, and a walk up or down it would never end.
  // It is refused with one error and a stays a root.
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(log.Count(LogType::Error), 1u);
}

// The engine's walks over a hierarchy recurse, and scripts build hierarchies: nesting stops at its cap.
TEST_F(GameObjectTest, HierarchiesDeeperThanTheCapAreRefused) {
  GameObject* root = GameObject::Create("root");
  Transform* leaf = root->transform();
  // The root is level 1, so counting from 2 up to kMaxDepth leaves the last leaf exactly at the
  // cap, with each step still accepted.
  for (int level = 2; level <= Transform::kMaxDepth; ++level) {
    Transform* next = GameObject::Create("n")->transform();
    next->SetParent(leaf);
    ASSERT_EQ(next->parent(), leaf) << level;
    leaf = next;
  }
  GameObject* pair = GameObject::Create("pair");
  GameObject::Create("below")->transform()->SetParent(pair->transform());
  LogCapture log;
  GameObject* extra = GameObject::Create("extra");
  extra->transform()->SetParent(leaf);
  EXPECT_EQ(extra->transform()->parent(), nullptr) << "one level past the cap";
  // The new parent is one level above the cap, so pair itself would fit, but the object under it
  // would be one level too deep. The check must therefore look at the whole subtree.
  pair->transform()->SetParent(leaf->parent());
  EXPECT_EQ(pair->transform()->parent(), nullptr) << "a subtree whose leaf would pass the cap";
  EXPECT_EQ(log.Count(LogType::Error), 2u);
  // One level higher, pair lands just above the cap and its child exactly on it.
  pair->transform()->SetParent(leaf->parent()->parent());
  EXPECT_EQ(pair->transform()->parent(), leaf->parent()->parent()) << "the subtree fits one level higher";
}

// Destroying a large or deep hierarchy visits each object once: every destroy event fires once, each
// object's before its children's.
TEST_F(GameObjectTest, LargeAndDeepHierarchiesAreDestroyedOnceEach) {
  struct Counted : Behaviour {
    // The order is written to a vector in the test body, which is still alive when the events fire
    // in the frame below.
    std::vector<int>* order = nullptr;
    int id = 0;
    void OnDestroy() override { order->push_back(id); }
  };
  std::vector<int> order;
  GameObject* root = GameObject::Create("root");
  int next = 0;
  // Ids are given out in creation order, and the tree is built so that this is also the expected
  // order of destruction.
  auto counted = [&](GameObject* go) {
    auto* c = go->AddComponent<Counted>();
    c->order = &order;
    c->id = next++;
  };
  counted(root);
  for (int i = 0; i < 20000; ++i) {
    GameObject* child = GameObject::Create("wide");
    child->transform()->SetParent(root->transform());
    counted(child);
  }
  // The deep chain is attached after all the wide children, so it is the root's last branch and
  // its ids follow theirs.
  Transform* leaf = root->transform();
  for (int i = 1; i < Transform::kMaxDepth; ++i) {
    GameObject* child = GameObject::Create("deep");
    child->transform()->SetParent(leaf);
    counted(child);
    leaf = child->transform();
  }
  Object::Destroy(root);
  Frames(1);
  // The sizes are asserted first: an object skipped or visited twice shows here, and the loop
  // below then indexes within range.
  ASSERT_EQ(order.size(), static_cast<size_t>(next));
  for (int i = 0; i < next; ++i) EXPECT_EQ(order[i], i) << "parents first, children in order";
}

TEST_F(GameObjectTest, ChildOrderAndSiblingIndex) {
  GameObject* p = GameObject::Create("p");
  std::vector<GameObject*> kids;
  for (const char* n : {"a", "b", "c"}) {
    kids.push_back(GameObject::Create(n));
    kids.back()->transform()->SetParent(p->transform());
  }
  // Moving c to the front gives c, a, b, so a goes from index 0 to 1.
  kids[2]->transform()->SetAsFirstSibling();
  EXPECT_EQ(p->transform()->GetChild(0), kids[2]->transform());
  EXPECT_EQ(kids[0]->transform()->GetSiblingIndex(), 1);
  LogCapture log;
  // An index past the last child gives null.
  EXPECT_EQ(p->transform()->GetChild(7), nullptr);
}

}  // namespace

#include "engine/platform/JavaBridge.h"

namespace {

TEST_F(GameObjectTest, JavaAnswersArriveAsMessagesInTheNextFrame) {
  GameObject* go = GameObject::Create("paymentmanager");
  auto* l = go->AddComponent<Listener>();
  // The receiver is found by its object name, and the text arrives as the argument of the message.
  engine::JavaBridge::PostAnswer("paymentmanager", "OnClick", "{\"act\":1}");
  EXPECT_EQ(l->clicks, 0);  // never inside the call
  Frames(1);
  EXPECT_EQ(l->clicks, 1);
  EXPECT_EQ(l->last, "{\"act\":1}");
  LogCapture log;
  // Nothing is checked before the frame runs; the answer for an unknown object is logged once by
  // the end of it.
  engine::JavaBridge::PostAnswer("nobody", "OnClick", "x");
  Frames(1);
  EXPECT_EQ(log.Count("missing object"), 1u);
}

}  // namespace

namespace {

TEST_F(GameObjectTest, FrameHooksMayAddAndRemoveHooksWhileRunning) {
  Engine& e = Engine::Instance();
  int first = 0, added = 0;
  // The id has to be declared before the hook is made, because the hook captures it by reference.
  // It holds the real value by the time the hook first runs, in the frame below.
  Engine::HookId self = 0;
  self = e.AddHook(FramePhase::End, [&] {
    ++first;
    e.RemoveHook(self);  // removing itself while it runs
    // So many additions are likely to make a growing list move its storage while it is being
    // walked, and the hook that is running must survive that.
    for (int i = 0; i < 64; ++i) e.AddHook(FramePhase::End, [&] { ++added; });  // and growing the list
  });
  Frames(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(added, 0);  // hooks added during a pass run from the next one
  Frames(1);
  // The hook that removed itself does not run again, while the 64 it added each run once.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(added, 64);
}

}  // namespace
