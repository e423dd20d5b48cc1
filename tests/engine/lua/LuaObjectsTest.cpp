/*
 * Puts engine objects into Lua globals and checks what a script reads once they are destroyed,
 * collected or replaced. The tests create a GameObject in C++, hand it or one of its components to
 * the state, then assert from Lua and again through LuaValue. A script value finds its object
 * through a handle, so destroying the object changes what values already held in Lua or C++
 * answer.
 */
#include "engine/lua/LuaObjects.h"

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {

using engine::GameObject;
using engine::LuaValue;
using engine::Object;

class Unbound : public engine::Behaviour {};

class LuaObjectsTest : public vtest::LuaTest {};

TEST_F(LuaObjectsTest, DestroyedObjectsReadAsNone) {
  GameObject* go = GameObject::Create("doomed");
  lua().SetGlobal("go", go);
  lua().SetGlobal("t", go->transform());
  Run("assert(not IsNull(go) and not IsNull(t))");
  Object::Destroy(go);  // handles read as none from this call on, before the frame ends
  Run(R"lua(
    assert(IsNull(go) and IsNull(t) and IsNull(nil))
    assert(not IsNull(1) and not IsNull({}))
    assert(Object.Destroy(go) == nil, "a destroyed object passes as none")
    assert(tostring(go) == "GameObject: null")
  )lua");
  // Passing a destroyed object is allowed, but using it as the receiver of a method or a property
  // raises an error that names its class.
  const std::string method = Fail("go:SetActive(true)");
  EXPECT_NE(method.find("bad argument #1 to 'GameObject:SetActive' (the GameObject has been destroyed)"),
            std::string::npos)
      << method;
  EXPECT_NE(Fail("return t.position").find("the Transform has been destroyed"), std::string::npos);
  EXPECT_NE(Fail("t.position = Vector3.zero").find("the Transform has been destroyed"), std::string::npos);
  Frames(1);
  Run("assert(IsNull(go))");
}

TEST_F(LuaObjectsTest, TheSameObjectIsTheSameValue) {
  GameObject* go = GameObject::Create("same");
  lua().SetGlobal("a", go);
  lua().SetGlobal("b", go);
  Run(R"lua(
    assert(rawequal(a, b))
    assert(a.transform == b.transform and a.transform.gameObject == a)
    assert(GameObject.Find("same") == a)
    local seen = {}
    seen[a] = true
    assert(seen[GameObject.Find("same")], "usable as a table key")
    a = nil b = nil
    collectgarbage("collect")
    again = GameObject.Find("same")
  )lua");
  EXPECT_EQ(Run("return again").AsObject(), go) << "after a collection a fresh userdata still finds the object";
}

TEST_F(LuaObjectsTest, AReusedHandleSlotIsAnotherObject) {
  GameObject* first = GameObject::Create("first");
  lua().SetGlobal("old", first);
  const engine::Handle h = first->handle();
  Object::DestroyImmediate(first);
  // Slots are reused: find the object (a scene object or its transform) that took the old slot.
  Object* next = nullptr;
  // Every GameObject brings a transform with its own handle, so each pass has two chances to take
  // the old index.
  for (int i = 0; i < 8 && next == nullptr; ++i) {
    GameObject* go = GameObject::Create("next");
    if (go->handle().index == h.index) next = go;
    if (go->transform()->handle().index == h.index) next = go->transform();
  }
  ASSERT_NE(next, nullptr);
  lua().SetGlobal("new", next);
  // Both handles now share an index, so an equal index alone must not make the old value find the
  // new object.
  Run("assert(IsNull(old) and not IsNull(new) and old ~= new and new.gameObject.name == 'next')");
}

TEST_F(LuaObjectsTest, UnboundSubclassesTakeTheirNearestBoundClass) {
  GameObject* go = GameObject::Create("u");
  // The binder knows no Unbound, so the value has to present itself as Behaviour although the
  // static type here is Component.
  lua().SetGlobal("c", static_cast<engine::Component*>(go->AddComponent<Unbound>()));
  Run("assert(c.enabled == true) c.enabled = false assert(tostring(c):find('^Behaviour') and c.gameObject.name == 'u')");
  EXPECT_FALSE(go->GetComponent<Unbound>()->enabled());
}

TEST_F(LuaObjectsTest, ObjectsCrossBackToCxx) {
  GameObject* go = GameObject::Create("x");
  lua().SetGlobal("x", go);
  const LuaValue v = Run("return x.transform");
  EXPECT_EQ(v.type(), LuaValue::Type::Object);
  EXPECT_EQ(v.AsObject(), go->transform());
  Object::Destroy(go);
  // v was filled while the transform lived; AsObject looks it up again at each call.
  EXPECT_EQ(v.AsObject(), nullptr);
  EXPECT_EQ(Run("return x").AsObject(), nullptr);
}

}  // namespace
