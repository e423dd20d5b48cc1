#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/routine/RoutineScheduler.h"
#include "foundation/GameObjectExtension.h"
#include "support/EngineTest.h"

using namespace engine;
using Vantor::GameObjectExtension;

namespace {

class Marker : public Behaviour {};

class GameObjectExtensionTest : public vtest::EngineTest {
 protected:
  GameObject* Child(GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform());
    return go;
  }
};

TEST_F(GameObjectExtensionTest, ChildrenListAndRemoval) {
  GameObject* root = GameObject::Create("root");
  GameObject* a = Child(root, "a");
  GameObject* b = Child(root, "b");
  Child(a, "grand");
  EXPECT_EQ(GameObjectExtension::GetAllChildren(root), (std::vector<GameObject*>{a, b}));
  GameObjectExtension::RemoveAllChildren(root);
  Frames(1);
  EXPECT_EQ(root->transform()->childCount(), 0);
  EXPECT_EQ(Engine::Instance().objectCount(), 1u);
}

TEST_F(GameObjectExtensionTest, RemoveChildrenWithComponentTakesNestedCarriersAndTheObject) {
  GameObject* root = GameObject::Create("root");
  root->AddComponent<Marker>();
  GameObject* a = Child(root, "a");
  a->AddComponent<Marker>();
  GameObject* inner = Child(a, "inner");  // a carrier inside a carrier
  inner->AddComponent<Marker>();
  GameObject* hidden = Child(root, "hidden");
  hidden->AddComponent<Marker>();
  hidden->SetActive(false);
  GameObject* plain = Child(root, "plain");

  GameObjectExtension::RemoveChildrenWithComponent<Marker>(root, false);
  EXPECT_FALSE(Ref<GameObject>(root));
  EXPECT_FALSE(Ref<GameObject>(inner));
  Frames(1);
  EXPECT_EQ(Engine::Instance().objectCount(), 0u);
  (void)plain;

  GameObject* r2 = GameObject::Create("r2");
  GameObject* h2 = Child(r2, "h2");
  h2->AddComponent<Marker>();
  h2->SetActive(false);
  GameObjectExtension::RemoveChildrenWithComponent<Marker>(r2, false);
  EXPECT_TRUE(Ref<GameObject>(h2));  // inactive ones only with includeInactive
  GameObjectExtension::RemoveChildrenWithComponent<Marker>(r2, true);
  EXPECT_FALSE(Ref<GameObject>(h2));
  EXPECT_TRUE(Ref<GameObject>(r2));
  GameObjectExtension::RemoveChildrenWithComponent<Marker>(nullptr, true);
}

TEST_F(GameObjectExtensionTest, LayersRecursiveAndFiltered) {
  GameObject* root = GameObject::Create("root");
  GameObject* a = Child(root, "a");
  GameObject* b = Child(a, "b");
  b->SetLayer(3);
  GameObjectExtension::SetLayerRecursively(root, 5, 0);
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(a->layer(), 5);
  EXPECT_EQ(b->layer(), 3);
  GameObjectExtension::SetLayerRecursively(root, 4);
  EXPECT_EQ(b->layer(), 4);
  GameObjectExtension::SetLayer(root, "UI");
  EXPECT_EQ(root->layer(), 5);
  GameObjectExtension::SetLayer(root, "no such layer");  // refused
  EXPECT_EQ(root->layer(), 5);
}

Routine TwoFrames(int& steps) {
  ++steps;
  co_await NextFrame{};
  ++steps;
}

TEST_F(GameObjectExtensionTest, StartCoroutineExtRunsOnAThrowAwayComponent) {
  GameObject* go = GameObject::Create("host");
  int steps = 0;
  GameObjectExtension::StartCoroutineExt(go, TwoFrames(steps));
  EXPECT_EQ(steps, 1);
  EXPECT_NE(go->GetComponent<Vantor::CoroutineBehaviour>(), nullptr);
  Frames(1);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(go->GetComponent<Vantor::CoroutineBehaviour>(), nullptr);  // removed itself
  Frames(1);
  EXPECT_EQ(go->componentCount(), 1u);

  int factorySteps = 0;
  GameObjectExtension::StartCoroutineExt(go, Vantor::EnumeratorDelegate([&] { return TwoFrames(factorySteps); }));
  EXPECT_EQ(factorySteps, 1);
}

TEST_F(GameObjectExtensionTest, EnsureComponentAddsOnce) {
  GameObject* go = GameObject::Create("e");
  Marker* m = GameObjectExtension::EnsureComponent<Marker>(go);
  EXPECT_EQ(GameObjectExtension::EnsureComponent<Marker>(go), m);
  EXPECT_EQ(go->GetComponents<Marker>().size(), 1u);
}

}  // namespace
