/*
 * Makes components from a name and tests existing ones against a name. SetUp registers a small
 * class tree, and the tests then create through the registry, attach the result to an object, run
 * frames and ask IsA and NameOf. They also cover the engine's own classes, unknown names and a
 * null component.
 */
#include "engine/core/ComponentRegistry.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "support/EngineTest.h"

namespace {

using engine::ComponentRegistry;

class Gear : public engine::Behaviour {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
// It adds nothing to its base; the extra level lets a test match one component against both its
// own name and an inherited one.
class SmallGear : public Gear {};
class Plain : public engine::Component {};

class ComponentRegistryTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ComponentRegistry::Register<Gear>("Gear");
    ComponentRegistry::Register<SmallGear>("SmallGear");
    ComponentRegistry::Register<Plain>("Plain");
  }
};

TEST_F(ComponentRegistryTest, MakesComponentsByName) {
  auto* go = engine::GameObject::Create("g");
  // Create returns an owning pointer to the base type, which AddComponent takes over, so the cast
  // is needed to reach the counter.
  auto* gear = dynamic_cast<Gear*>(go->AddComponent(ComponentRegistry::Create("Gear")));
  ASSERT_NE(gear, nullptr);
  Frames(2);
  EXPECT_GT(gear->updates, 0) << "made by name, it still receives its every-frame event";
  // The component made here is never attached and lives only until the end of this statement,
  // which is long enough for the cast.
  EXPECT_NE(dynamic_cast<Plain*>(ComponentRegistry::Create("Plain").get()), nullptr);
  EXPECT_EQ(ComponentRegistry::Create("Nope"), nullptr);
  EXPECT_EQ(ComponentRegistry::Create("Transform"), nullptr) << "every object has its transform";
}

TEST_F(ComponentRegistryTest, TestsComponentsAgainstNames) {
  auto* go = engine::GameObject::Create("g");
  auto* small = go->AddComponent<SmallGear>();
  // A component matches its own class and those above it, up to Component. An unrelated class, an
  // unknown name or a null component gives a plain false.
  struct Case {
    const engine::Component* component;
    const char* name;
    bool isA;
  } cases[] = {
      {small, "SmallGear", true},  {small, "Gear", true},         {small, "Behaviour", true},
      {small, "Component", true},  {small, "Plain", false},       {small, "Transform", false},
      {go->transform(), "Transform", true}, {go->transform(), "Behaviour", false}, {small, "Unknown", false},
      {nullptr, "Gear", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ComponentRegistry::IsA(c.component, c.name), c.isA) << c.name;
  // NameOf gives the most derived name, so this is SmallGear although Gear would match as well.
  EXPECT_EQ(ComponentRegistry::NameOf(small), "SmallGear");
  EXPECT_EQ(ComponentRegistry::NameOf(go->transform()), "Transform");
  EXPECT_TRUE(ComponentRegistry::Has("Gear"));
  EXPECT_FALSE(ComponentRegistry::Has("Nope"));
}

}  // namespace
