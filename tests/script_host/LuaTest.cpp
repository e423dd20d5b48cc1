/*
 * Tests the functions scripts call through the Lua table, mostly by running a line of Lua on real
 * scene objects and then reading those objects from C++. SetUp starts the host with a small bundle
 * of scripts that the attach tests refer to by name. Objects are handed over with SetGlobal; Run
 * is used for code that must succeed and yields its result, Fail for code that must raise an error
 * and yields the message. TearDown puts back the global switches that tests flip, so the tests do
 * not depend on their order.
 */
#include "script_host/Lua.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/Application.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "script_host/LuaBehaviour.h"
#include "script_host/ScriptHostFixture.h"
#include "support/ClientLog.h"

using engine::LogCapture;
using engine::LuaValue;
using engine::Vector3;

namespace {

class LuaFacadeTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    // Named has a name field, which tells its table from others, and counts its Awake calls in the
    // global Awakes.
    StartWithScripts("lua_test", {Script("Utils/LuaData", "return {}"),
                                  Script("Named", "return { name = 'Named', Awake = function(self) Awakes = (Awakes or 0) + 1 end }"),
                                  // Attaches itself again from its Awake: native and script calls without end.
                                  Script("Again", "return { Awake = function(self) Agains = (Agains or 0) + 1 "
                                                  "Lua.AttachLua('Again', GameObject.New('again')) end }")});
    Host_().LoadLuaBundle("lua_test");
    Host_().Initiate();
  }
  // These settings belong to the program, not to the scene or the Lua state, so they would carry
  // over into the next test. The sprite bounds source matters most: one test installs a lambda
  // holding a pointer to its own sprite object.
  void TearDown() override {
    engine::JavaBridge::ResetToDefaults();
    engine::Application::ClearQuitRequest();
    engine::UILabel::globalArabic = false;
    Lua::SetSpriteBoundsSource(nullptr);
    vtest::ScriptHostTest::TearDown();
  }
  // Compares within 1e-4 per axis, because values that went through rotations and parent
  // transforms come back with float rounding.
  static void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
};

TEST_F(LuaFacadeTest, IsNullLooksThroughTablesToTheirSceneObject) {
  engine::GameObject* live = engine::GameObject::Create("Live");
  engine::GameObject* gone = engine::GameObject::Create("Gone");
  lua().SetGlobal("live", live);
  lua().SetGlobal("gone", gone);
  Run("liveT = { gameObject = live } goneT = { gameObject = gone } bareT = {} otherT = { gameObject = 5 }");
  // Destroyed after the tables were built, so goneT and gone still hold a reference that is not
  // nil in Lua although its object is gone.
  engine::Object::Destroy(gone);
  struct Case {
    const char* expression;
    bool isNull;
  };
  // A table counts as null when its gameObject field is missing, is no scene object, or refers to
  // a destroyed one. Plain numbers and strings count as null too, while a component of a live
  // object does not.
  const Case cases[] = {{"liveT", false}, {"goneT", true}, {"bareT", true}, {"otherT", true}, {"live", false},
                        {"gone", true},   {"nil", true},   {"5", true},     {"'text'", true}, {"live.transform", false}};
  for (const Case& c : cases)
    EXPECT_EQ(Run(std::string("return Lua.IsNull(") + c.expression + ")").AsBool(), c.isNull) << c.expression;
}

// A script that makes native code call it again without end is stopped at the nesting cap with a Lua
// error, the scripts around it go on (the native stack ran out after a few thousand levels before).
TEST_F(LuaFacadeTest, NativeAndScriptCallsNestOnlySoDeep) {
  LogCapture log;
  // The error at the cap ends the innermost script call, not this chunk, so the statement after
  // AttachLua still runs and returns 'after'.
  EXPECT_EQ(Run("Lua.AttachLua('Again', GameObject.New('first')) return 'after'").AsString(), "after");
  const double agains = lua().GetGlobal("Agains").AsNumber();
  // The lower bound shows that the script really nested and was not refused early; the upper one
  // holds because each Awake takes up at least one nesting level.
  EXPECT_GT(agains, 10);
  EXPECT_LT(agains, engine::LuaState::kMaxCallNesting);
  EXPECT_TRUE(log.Contains("script calls nest deeper than"));
  // The count unwound with the calls: scripts called from native code work as before.
  Run("Agains = 0");
  EXPECT_EQ(Run("return Lua.AttachLua('Named', GameObject.New('n')).name").AsString(), "Named");
}

TEST_F(LuaFacadeTest, AttachLuaAddsABehaviourWithTheNamedScript) {
  engine::GameObject* go = engine::GameObject::Create("Holder");
  // A behaviour is there beforehand, so the count of two below shows that AttachLua adds its own
  // and does not reuse the first.
  go->AddComponent<LuaBehaviour>();
  lua().SetGlobal("holder", go);
  EXPECT_EQ(Run("return Lua.AttachLua('Named', holder).name").AsString(), "Named");
  EXPECT_EQ(go->GetComponents<LuaBehaviour>().size(), 2u);
  // Awake has run by the time AttachLua returns, and once only.
  EXPECT_EQ(lua().GetGlobal("Awakes").AsNumber(), 1);
  // GetLua answers the first behaviour's table: the default module, which has no name.
  EXPECT_TRUE(Run("local t = Lua.GetLua(holder) return t ~= nil and t.name == nil").AsBool());
  // Here nil as the object gives nil back and raises no error, unlike the transform setters.
  EXPECT_TRUE(Run("return Lua.AttachLua('Named', nil) == nil").AsBool());
  EXPECT_TRUE(Run("return Lua.GetLua(nil) == nil").AsBool());
}

TEST_F(LuaFacadeTest, SetLuaNeedsABehaviour) {
  engine::GameObject* go = engine::GameObject::Create("Plain");
  lua().SetGlobal("plain", go);
  LogCapture log;
  // SetLua changes the script of an existing behaviour and does not add one, so a plain object
  // gets nil and a log line ending in its name.
  EXPECT_TRUE(Run("return Lua.SetLua('Named', plain) == nil").AsBool());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("LuaBehaviour.SetLua error! No LuaBehaviour in:Plain"));
  go->AddComponent<LuaBehaviour>();
  EXPECT_EQ(Run("return Lua.SetLua('Named', plain).name").AsString(), "Named");
  EXPECT_EQ(go->GetComponent<LuaBehaviour>()->lua, "Named");
}

TEST_F(LuaFacadeTest, RandomIntStaysBelowMax) {
  // The results are random, so the bounds are checked over many draws. The upper bound is left
  // out, which makes 3 the only answer for (3, 4); an empty range such as (5, 5) answers its lower
  // bound.
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(Lua::RandomInt(3, 4), 3.0);
    EXPECT_EQ(Lua::RandomInt(5, 5), 5.0);
    const double r = Lua::RandomInt(-10, 10);
    EXPECT_TRUE(r >= -10 && r <= 9 && r == static_cast<int>(r)) << r;
    // The widest range spans 4294967295 values, more than a signed 32-bit difference can hold, so
    // a width computed in int would overflow.
    const double wide = Lua::RandomInt(INT32_MIN, INT32_MAX);
    EXPECT_TRUE(wide >= INT32_MIN && wide < INT32_MAX) << wide;
  }
  EXPECT_EQ(Run("return Lua.RandomInt(5, 5)").AsNumber(), 5);
  // The two ends must be certain whatever number is drawn: chance 0 gives false, chance 1 gives
  // true.
  EXPECT_FALSE(Lua::RandomBool(0.0));
  EXPECT_TRUE(Lua::RandomBool(1.0));
  const float f = Lua::RandomFloat(2.0f, 3.0f);
  EXPECT_TRUE(f >= 2.0f && f < 3.0f);
}

TEST_F(LuaFacadeTest, TransformSetters) {
  engine::GameObject* parent = engine::GameObject::Create("Parent");
  // The parent's offset of 10 on x keeps world and local positions apart, so a setter that mixed
  // them up would be caught.
  parent->transform()->SetPosition(Vector3(10, 0, 0));
  engine::GameObject* go = engine::GameObject::Create("Moved");
  go->transform()->SetParent(parent->transform(), false);
  lua().SetGlobal("t", go->transform());
  lua().SetGlobal("go", go);
  // Starts with an angle on each axis to show that the Y setter replaces the whole rotation: (10,
  // 20, 30) becomes (0, 90, 0), not (10, 90, 30).
  go->transform()->SetLocalEulerAngles(Vector3(10, 20, 30));
  Run("Lua.SetTransformLocalRotationY(t, 90)");
  ExpectNear(go->transform()->localEulerAngles(), Vector3(0, 90, 0));
  // World x 11 less the parent's 10 gives local x 1; in the next step local x 4 gives world x 14.
  Run("Lua.SetTransformPosition(t, 11, 2, 3)");
  ExpectNear(go->transform()->localPosition(), Vector3(1, 2, 3));
  Run("Lua.SetGameObjectLocalPosition(go, 4, 5, 6) Lua.SetTransformScale(t, 2, 2, 2)");
  ExpectNear(go->transform()->position(), Vector3(14, 5, 6));
  ExpectNear(go->transform()->localScale(), Vector3(2, 2, 2));
  // A quarter turn about Y swings forward from +Z to +X.
  Run("Lua.SetGameObjectRotationY(go, 90)");
  ExpectNear(go->transform()->forward(), Vector3(1, 0, 0));
  // The object stands at (14, 5, 6), so the way to the target is (0, 0, -6), which is -Z as a unit
  // vector.
  Run("Lua.SetTransformLookAt(t, 14, 5, 0)");
  ExpectNear(go->transform()->forward(), Vector3(0, 0, -1));
  // The angle comes first and the axis after it: 90 degrees about Z takes right from +X to +Y.
  Run("Lua.SetTransformRotatioAngleAxis(t, 90, 0, 0, 1)");
  ExpectNear(go->transform()->right(), Vector3(0, 1, 0));

  EXPECT_NE(Fail("Lua.SetTransformPosition(nil, 1, 2, 3)").find("Lua.SetTransformPosition"), std::string::npos);
  // The global go outlives the object, so the setter gets a reference to something destroyed and
  // must raise an error that says so.
  engine::Object::Destroy(go);
  EXPECT_NE(Fail("Lua.SetGameObjectScale(go, 1, 1, 1)").find("destroyed"), std::string::npos);
}

TEST_F(LuaFacadeTest, LineRendererSetters) {
  engine::GameObject* go = engine::GameObject::Create("Line");
  auto* line = go->AddComponent<engine::LineRenderer>();
  lua().SetGlobal("go", go);
  Run("Lua.SetSimpleLineRenderer(go, Vector3.New(1, 2, 3), Vector3.New(4, 5, 6), 0.5)");
  ASSERT_EQ(line->positionCount(), 2);
  ExpectNear(line->GetPosition(1), Vector3(4, 5, 6));
  EXPECT_FLOAT_EQ(line->widthMultiplier(), 0.5f);
  // The point's index is the last argument of SetLineRendererXYZ, so this moves point 0 to (7, 8,
  // 9).
  Run("Lua.SetLineRendererWidth(go, 2, 3) Lua.SetLineRendererXYZ(go, 7, 8, 9, 0)");
  EXPECT_FLOAT_EQ(line->startWidth(), 2.0f);
  EXPECT_FLOAT_EQ(line->endWidth(), 3.0f);
  ExpectNear(line->GetPosition(0), Vector3(7, 8, 9));

  lua().SetGlobal("bare", engine::GameObject::Create("Bare"));
  // An object without a LineRenderer is let pass without an error by both setters.
  Run("Lua.SetSimpleLineRenderer(bare, Vector3.zero, Vector3.one, 1) Lua.SetLineRendererWidth(bare, 1, 1)");
}

TEST_F(LuaFacadeTest, AutoScaleColliderFitsTheVisibleExtent) {
  // A world sprite's bounds, divided by the local scale; a zero scale counts as one.
  engine::GameObject* sprite = engine::GameObject::Create("Sprite");
  sprite->transform()->SetPosition(Vector3(1, 2, 3));
  sprite->transform()->SetLocalScale(Vector3(2, 0, 1));
  auto* box = sprite->AddComponent<engine::BoxCollider>();
  // Answers for this one sprite only, so the objects further down, tested with the same source
  // installed, are measured by their meshes.
  Lua::SetSpriteBoundsSource([sprite](engine::GameObject& go) -> std::optional<engine::Bounds> {
    if (&go != sprite) return std::nullopt;
    return engine::Bounds(Vector3(1, 3, 3), Vector3(4, 4, 4));
  });
  Lua::AutoScaleCollider(box);
  // The size is 4/2 = 2 on x, 4 on y, where the zero scale counts as one, and 4/1 = 4 on z. The
  // centre is the bounds' centre less the position, (0, 1, 0), divided the same way.
  ExpectNear(box->size(), Vector3(2, 4, 4));
  ExpectNear(box->center(), Vector3(0, 1, 0));

  // Otherwise the meshes below: the first one starts the box, later ones enlarge it.
  engine::GameObject* root = engine::GameObject::Create("Model");
  auto* fitted = root->AddComponent<engine::BoxCollider>();
  auto addPart = [&](engine::Transform* parent, Vector3 at) {
    engine::GameObject* part = engine::GameObject::Create("Part");
    part->transform()->SetParent(parent, false);
    part->transform()->SetLocalPosition(at);
    part->AddComponent<engine::SkinnedMeshRenderer>()->SetLocalBounds(engine::Bounds(Vector3::zero, Vector3(2, 2, 2)));
    return part;
  };
  // This part covers -1 to 1 on x and the next one 3 to 5, so the box runs from -1 to 5: size 6,
  // centre 2.
  engine::GameObject* first = addPart(root->transform(), Vector3(0, 0, 0));
  addPart(first->transform(), Vector3(4, 0, 0));  // a grandchild counts too
  lua().SetGlobal("fitted", static_cast<engine::Object*>(fitted));
  Run("Lua.AutoScaleCollider(fitted) Lua.AutoScaleCollider(nil)");
  ExpectNear(fitted->size(), Vector3(6, 2, 2));
  ExpectNear(fitted->center(), Vector3(2, 0, 0));

  // An object that draws itself keeps its collider.
  engine::GameObject* drawn = engine::GameObject::Create("Drawn");
  drawn->AddComponent<engine::MeshRenderer>();
  auto* kept = drawn->AddComponent<engine::BoxCollider>();
  // Fitting to this part would give (2, 2, 2); the box staying at (1, 1, 1) shows that the
  // object's own renderer stopped the fit.
  addPart(drawn->transform(), Vector3::zero);
  Lua::AutoScaleCollider(kept);
  ExpectNear(kept->size(), Vector3(1, 1, 1));
}

TEST_F(LuaFacadeTest, SetUISpriteFallsBackToBackBk) {
  engine::UISpriteData icon;
  icon.name = "icon";
  icon.width = icon.height = 8;
  // Copied before the name is changed, so both sprites share the 8 by 8 size and differ only in
  // name.
  engine::UISpriteData back = icon;
  back.name = "back_bk";
  const auto assets = WriteAtlasBundle("ui", "ui", 32, 32, {icon, back});
  TexInfo image("ui.png", 32, 32, false);
  image.isAtlas = true;
  // The record ties the bundle to its asset names and the image entry marks the picture as an
  // atlas, which the sprite lookup by name relies on.
  StartResManager({Record("ui", assets)}, std::vector<TexInfo>{image});

  engine::GameObject* go = engine::GameObject::Create("Widget");
  auto* sprite = go->AddComponent<engine::UISprite>();
  lua().SetGlobal("sprite", static_cast<engine::Object*>(sprite));
  Run("Lua.SetUISprite(sprite, 'icon')");
  EXPECT_EQ(sprite->spriteName(), "icon");
  ASSERT_NE(sprite->atlas(), nullptr);
  EXPECT_TRUE(sprite->isValid());

  LogCapture log;
  // Neither an error nor an empty sprite: the name is replaced by back_bk from the atlas, so the
  // sprite stays valid.
  Run("Lua.SetUISprite(sprite, 'unknown')");
  EXPECT_EQ(sprite->spriteName(), "back_bk");
  EXPECT_TRUE(sprite->isValid());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No atlas for: unknown Use default name instead: back_bk"));
  EXPECT_NE(Fail("Lua.SetUISprite(nil, 'icon')").find("Lua.SetUISprite"), std::string::npos);
}

TEST_F(LuaFacadeTest, SetUISpriteWithoutBackBkLeavesTheSprite) {
  StartResManager({});
  engine::GameObject* go = engine::GameObject::Create("Widget");
  auto* sprite = go->AddComponent<engine::UISprite>();
  sprite->SetSpriteName("before");
  // With no resources listed, the fallback is missing as well, and the sprite keeps its old name
  // and its empty atlas.
  Lua::SetUISprite(*sprite, "unknown");
  EXPECT_EQ(sprite->spriteName(), "before");
  EXPECT_EQ(sprite->atlas(), nullptr);
}

TEST_F(LuaFacadeTest, CreateGoFromResCopiesTemplates) {
  WriteBundle("tpl", {{"Assets/HotRes/tpl/Tower.prefab", "template",
                       vtest::Bytes(R"({"objects": [{"id": 1, "name": "Tower"}]})")}});
  StartResManager({Record("tpl", {"Assets/HotRes/tpl/Tower.prefab"})});
  // The template is found by its file name without the folder, and the copy's name gets (Clone)
  // added.
  EXPECT_EQ(Run("return Lua.CreateGoFromRes('Tower.prefab').name").AsString(), "Tower(Clone)");
  engine::Object* placed =
      Run("return Lua.CreateGoFromRes2('Tower.prefab', Vector3.New(1, 2, 3), Quaternion.identity)").AsObject();
  // AsObject answers the base type, so the cast also checks that the script was given a
  // GameObject.
  auto* tower = dynamic_cast<engine::GameObject*>(placed);
  ASSERT_NE(tower, nullptr);
  ExpectNear(tower->transform()->position(), Vector3(1, 2, 3));
  // A missing template gives nil, not an error, so scripts have to test the result.
  EXPECT_TRUE(Run("return Lua.CreateGoFromRes('Missing.prefab') == nil").AsBool());
}

TEST_F(LuaFacadeTest, TexturesAreResampledInPlace) {
  auto texture = std::make_shared<engine::Texture2D>(2, 2);
  // The test keeps ownership and the script gets a bare pointer; both scalings change this same
  // texture, from 2x2 to 4x8 to 3x3.
  lua().SetGlobal("tex", static_cast<engine::Object*>(texture.get()));
  Run("Lua.PointScaleTexture(tex, 4, 8)");
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 8);
  Run("Lua.BilinearScaleTexture(tex, 3, 3)");
  EXPECT_EQ(texture->width(), 3);
  EXPECT_NE(Fail("Lua.PointScaleTexture(nil, 4, 4)").find("Lua.PointScaleTexture"), std::string::npos);
}

TEST_F(LuaFacadeTest, LabelSwitchesAndQuit) {
  engine::GameObject* go = engine::GameObject::Create("Label");
  auto* label = go->AddComponent<engine::UILabel>();
  lua().SetGlobal("label", static_cast<engine::Object*>(label));
  // SetArabic2 switches a single label, while SetArabic sets the flag shared by all labels, which
  // TearDown clears.
  Run("Lua.SupportEmoji(label) Lua.SupportEmoji(nil) Lua.SetArabic2(label, true) Lua.SetArabic(true)");
  EXPECT_TRUE(label->supportEmoji());
  EXPECT_TRUE(label->arabic());
  EXPECT_TRUE(engine::UILabel::globalArabic);
  // Checked first so that the request seen below can only come from QuitGame.
  EXPECT_FALSE(engine::Application::IsQuitRequested());
  Run("Lua.QuitGame()");
  EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(LuaFacadeTest, DeviceQueriesGoThroughTheJavaBridge) {
  engine::JavaBridge::Register(Lua::kDeviceUtils, "GetCPU", [](const engine::JavaArgs&) { return engine::JavaValue("arm64"); });
  engine::JavaBridge::Register(Lua::kDeviceUtils, "GetMaxCpuFreq", [](const engine::JavaArgs&) { return engine::JavaValue(2400); });
  EXPECT_EQ(Run("return Lua.GetCPU()").AsString(), "arm64");
  EXPECT_EQ(Run("return Lua.GetMaxCpuFreq()").AsNumber(), 2400);

  // Registering the same method again replaces its handler. This one answers an empty value, which
  // GetCPU turns into an empty string.
  engine::JavaBridge::Register(Lua::kDeviceUtils, "GetCPU", [](const engine::JavaArgs&) { return engine::JavaValue(); });
  EXPECT_EQ(Lua::GetCPU(), "");
  engine::JavaBridge::Unregister(Lua::kDeviceUtils, "GetCPU");
  LogCapture log;
  EXPECT_EQ(Lua::GetCPU(), "");
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Lua.GetCPU"));
  // The same missing method ends differently by caller: C++ got an empty string and a log line
  // above, a script gets an error it has to handle.
  EXPECT_NE(Fail("return Lua.GetCPU()").find("NoSuchMethodError"), std::string::npos);
}

TEST_F(LuaFacadeTest, DontDestroyOnLoadMarksTheObject) {
  engine::GameObject* go = engine::GameObject::Create("Kept");
  lua().SetGlobal("kept", go);
  Run("Lua.DontDestroyOnLoad(kept)");
  EXPECT_TRUE(go->survivesSceneLoad());
  // A nil object raises an error with a message here, unlike the nil label in SupportEmoji.
  EXPECT_FALSE(Fail("Lua.DontDestroyOnLoad(nil)").empty());
}

}  // namespace
