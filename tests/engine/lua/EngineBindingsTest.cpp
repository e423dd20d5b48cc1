/*
 * Runs Lua scripts against the engine's bindings and checks the outcome from both sides, with
 * asserts inside the script and expectations in C++ on the same objects. Run executes a chunk and
 * hands back what it returns, while Fail gives the error message of a chunk that is meant to fail.
 * Objects and results also cross through globals such as host and result.
 */
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/LogCapture.h"

namespace {

using engine::GameObject;
using engine::LuaValue;
using engine::Vector3;

// A minimal behaviour that counts its Awake calls, so a test can tell that a script created a real
// native component.
class Spinner : public engine::Behaviour {
 public:
  int awakes = 0;
  void Awake() override { ++awakes; }
};

class EngineBindingsTest : public vtest::LuaTest {
 protected:
  void SetUp() override {
    // This is the name scripts pass to AddComponent; a name that isn't registered raises an error
    // there, as NoSuchThing does below.
    engine::ComponentRegistry::Register<Spinner>("Spinner");
    LuaTest::SetUp();
  }
};

TEST_F(EngineBindingsTest, ScriptsBuildAndWalkAHierarchy) {
  const LuaValue v = Run(R"lua(
    local root = GameObject.New("root")
    local child = GameObject.New("child")
    child.transform:SetParent(root.transform)
    child.transform.localPosition = Vector3.New(1, 2, 3)
    root.transform.position = Vector3.New(10, 0, 0)
    local found = root.transform:Find("child")
    assert(found == child.transform, "Find answers the same transform")
    assert(found.gameObject == child)
    assert(root.transform.childCount == 1 and root.transform:GetChild(0) == child.transform)
    assert(child.transform.parent == root.transform)
    return child.transform.position
  )lua");
  ASSERT_EQ(v.type(), LuaValue::Type::Vector3);
  // The parent moved after the child was placed and has to carry it along: (10, 0, 0) + (1, 2, 3)
  // = (11, 2, 3), with no rotation or scale on the root.
  EXPECT_EQ(*v.As<Vector3>(), Vector3(11, 2, 3));
  // The script's locals are out of scope, yet the scene still holds the objects; the slash walks
  // from parent to child.
  GameObject* child = GameObject::Find("root/child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->transform()->localPosition(), Vector3(1, 2, 3));
}

TEST_F(EngineBindingsTest, ObjectPropertiesReadAndWrite) {
  Run(R"lua(
    local go = GameObject.New("a")
    go.name = "b"
    go.layer = 5
    go.tag = "Player"
    go:SetActive(false)
    assert(go.name == "b" and go.layer == 5 and go.tag == "Player" and go.active == false)
    assert(go:CompareTag("Player"))
    assert(GameObject.Find("b") == nil, "inactive objects are not found")
    go.active = true
    assert(GameObject.Find("b") == go)
    assert(type(go:GetInstanceID()) == "number")
  )lua");
  // Find passes over inactive objects, so this works only because the script set active back to
  // true.
  GameObject* go = GameObject::Find("b");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->layer(), 5);
  EXPECT_EQ(go->tag(), "Player");
}

TEST_F(EngineBindingsTest, ComponentsByTypeName) {
  GameObject* go = GameObject::Create("host");
  // Script and C++ now share one object, so changes made on either side show on the other.
  lua().SetGlobal("host", go);
  Run(R"lua(
    assert(host:GetComponent("Spinner") == nil)
    local s = host:AddComponent("Spinner")
    assert(s ~= nil and host:GetComponent("Spinner") == s and host:GetComponent("Behaviour") == s)
    assert(s.enabled == true and s.gameObject == host and s.transform == host.transform)
    s.enabled = false
    assert(host:GetComponent("Transform") == host.transform)
  )lua");
  auto* spinner = go->GetComponent<Spinner>();
  ASSERT_NE(spinner, nullptr);
  // Exactly one Awake for one AddComponent, however many GetComponent calls follow, whether by its
  // own type name or by its base, Behaviour.
  EXPECT_EQ(spinner->awakes, 1);
  EXPECT_FALSE(spinner->enabled());
  EXPECT_NE(Fail("host:AddComponent('NoSuchThing')").find("no component type 'NoSuchThing'"), std::string::npos);
}

TEST_F(EngineBindingsTest, TransformOperationsMatchTheEngine) {
  Run(R"lua(
    local t = GameObject.New("t").transform
    t:Translate(1, 0, 0)
    t:Translate(Vector3.New(0, 2, 0), Space.World)
    t:Rotate(0, 90, 0)
    t:LookAt(Vector3.New(1, 2, 5))
    local u = GameObject.New("u").transform
    u.localEulerAngles = Vector3.New(0, 45, 0)
    u.localScale = Vector3.one * 2
    result = { t.position, t.forward, u.rotation, u.localScale, u:TransformPoint(Vector3.forward) }
  )lua");
  engine::Transform reference;  // not in the scene: a plain computation
  // The same calls in the same order as the script makes on t. The two moves give (1, 2, 0), and
  // from there the target (1, 2, 5) lies straight along z, so LookAt replaces the 90 degree turn.
  reference.Translate(Vector3(1, 0, 0));
  reference.Translate(Vector3(0, 2, 0), engine::Space::World);
  reference.Rotate(Vector3(0, 90, 0));
  reference.LookAt(Vector3(1, 2, 5));
  engine::LuaTable result = lua().GetTable("result");
  // Lua tables count from 1, so the indexes follow the order in which the script lists its
  // results.
  EXPECT_EQ(*result.Get(1).As<Vector3>(), reference.position());
  EXPECT_EQ(*result.Get(2).As<Vector3>(), reference.forward());
  EXPECT_EQ(*result.Get(3).As<engine::Quaternion>(), engine::Quaternion::Euler(0, 45, 0));
  EXPECT_EQ(*result.Get(4).As<Vector3>(), Vector3(2, 2, 2));
  GameObject* u = GameObject::Find("u");
  EXPECT_EQ(*result.Get(5).As<Vector3>(), u->transform()->TransformPoint(Vector3::forward));
}

TEST_F(EngineBindingsTest, TimeAndServices) {
  Frames(3, 0.25f);
  const LuaValue v = Run("return { Time.deltaTime, Time.frameCount, Time.time, Application.platform }");
  engine::LuaTable t = v.AsTable();
  EXPECT_FLOAT_EQ(static_cast<float>(t.Get(1).AsNumber()), 0.25f);
  // Compared with the engine's own counter rather than with 3, so it doesn't matter where the
  // count started.
  EXPECT_EQ(t.Get(2).AsNumber(), static_cast<double>(engine::Time::frameCount()));
  EXPECT_DOUBLE_EQ(t.Get(3).AsNumber(), engine::Time::time());
  EXPECT_EQ(t.Get(4).AsNumber(), Run("return RuntimePlatform.Android").AsNumber());
  EXPECT_NE(Fail("Time.deltaTime = 1").find("Time.deltaTime is read-only"), std::string::npos);

  engine::LogCapture log;
  // Arguments need not be strings: the vector is logged as "(1, 2, 3)" and the number as "42".
  Run("Debug.Log('hello') Debug.LogWarning(Vector3.New(1, 2, 3)) Debug.LogError(42)");
  EXPECT_TRUE(log.Contains("hello"));
  EXPECT_TRUE(log.Contains("(1, 2, 3)"));
  EXPECT_TRUE(log.Contains("42"));
}

}  // namespace
