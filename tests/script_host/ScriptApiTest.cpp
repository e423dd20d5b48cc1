// The client's script interface as a game script meets it: scripts from a Lua bundle packed by bundletool,
// run in the host with every binding set the client registers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "foundation/CoroutineBehaviour.h"
#include "platform_bridges/Tracker.h"
#include "resources/ImageRes.h"
#include "visuals/EffectsBindings.h"
#include "script_host/ScriptApiFixture.h"

namespace {

using vtest::ScriptApiTest;

// Every row of the script's table: what the call gave against what the helper promises.
TEST_F(ScriptApiTest, EachCaseGivesWhatTheHelperPromises) {
  // Both globals are set before the chunk is fetched, so its top level can refer to them as well
  // as its functions.
  SetGlobal("TestImage", std::make_shared<ImageRes>("test.png", 64, 32, true, false));
  // The script gets a raw pointer and this shared pointer keeps the material alive, so it must
  // outlast the last row that is called.
  auto material = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
  SetGlobal<engine::Material*>("TestMaterial", material.get());

  const engine::LuaTable cases = Host_().Fetch("ScriptApi/Cases");
  ASSERT_TRUE(cases.valid());
  // A floor on the row count: with an empty or cut-down table the loop below would check little or
  // nothing and still pass.
  ASSERT_GT(cases.Length(), 40);
  // Lua arrays count from 1, so the last index is Length() itself.
  for (int i = 1; i <= cases.Length(); ++i) {
    const engine::LuaTable row = cases.Get(i).AsTable();
    const std::string name = row.Get("name").AsString();
    SCOPED_TRACE(name);
    engine::LuaError error;
    // "got" is a function and "want" a plain value, so a script error surfaces here, under the
    // row's name, and not while the table is being built.
    const engine::LuaValue got = row.GetFunction("got").Call({}, &error);
    ASSERT_FALSE(error.failed) << error.message;
    const engine::LuaValue want = row.Get("want");
    // The type is compared first because the display texts compared below need not tell a number
    // from a string that reads the same.
    ASSERT_EQ(got.type(), want.type()) << "got " << got.ToDisplayString();
    if (want.type() == engine::LuaValue::Type::Number) {
      // A value that passed through a float is not exact as a Lua number: 0.1f reads back as about
      // 0.1000000015, off by 1.5e-9 and well inside the tolerance.
      EXPECT_NEAR(got.AsNumber(), want.AsNumber(), 1e-6);
    } else {
      EXPECT_EQ(got.ToDisplayString(), want.ToDisplayString());
    }
  }
}

// The script keeps a trace of the steps its routines take. The "c" and "f" routines make three
// steps each, the first in the starting call, the second a frame later and the third after a wait;
// the "e" routine fails in its first step.
TEST_F(ScriptApiTest, RoutinesRunOnTheirOwnComponentOverFrames) {
  const engine::LuaTable script = Host_().Fetch("ScriptApi/Routines");
  engine::GameObject* host = engine::GameObject::Create("RoutineHost");
  SetGlobal<engine::GameObject*>("RoutineHost", host);
  engine::LuaError error;
  script.GetFunction("Start").Call({engine::LuaValue(host)}, &error);
  ASSERT_FALSE(error.failed) << error.message;
  // Both helpers ask afresh at each use: one calls into the script for the trace so far, the other
  // counts the components still on the object.
  auto trace = [&] { return script.GetFunction("Trace").Call().AsString(); };
  auto routines = [&] { return host->GetComponents<Vantor::CoroutineBehaviour>().size(); };
  // The first step runs inside the call, each routine on a component of its own; a failing one is logged
  // and its component goes at once.
  EXPECT_EQ(trace(), "c1 f1 e1");
  // Two and not three, since the component of the failed "e" routine has already gone.
  EXPECT_EQ(routines(), 2u);
  Frames(1);
  EXPECT_EQ(trace(), "c1 f1 e1 c2 f2");
  Frames(6);  // inside the half second
  EXPECT_EQ(trace(), "c1 f1 e1 c2 f2");
  const std::string done = "c1 f1 e1 c2 f2 c3 f3";
  // Waits for the third steps without fixing the frame they fall in. The cap of 60 turns a routine
  // that never resumes into a failed expectation instead of an endless loop.
  for (int i = 0; i < 60 && trace() != done; ++i) Frames(1);
  EXPECT_EQ(trace(), done);
  Frames(1);
  EXPECT_EQ(routines(), 0u);  // each component removed itself with its routine
}

// Starting such routines is no script error: the first steps "i1" and "o1" are traced, no second
// step follows in three frames, and no component stays behind on the object.
TEST_F(ScriptApiTest, RoutinesThatCannotBeResumedFromOutsideDoNotRun) {
  const engine::LuaTable script = Host_().Fetch("ScriptApi/Routines");
  engine::GameObject* host = engine::GameObject::Create("RoutineHost");
  engine::LuaError error;
  script.GetFunction("Unresumable").Call({engine::LuaValue(host)}, &error);
  ASSERT_FALSE(error.failed) << error.message;
  Frames(3);
  EXPECT_EQ(script.GetFunction("Trace").Call().AsString(), "i1 o1");
  EXPECT_TRUE(host->GetComponents<Vantor::CoroutineBehaviour>().empty());
}

TEST_F(ScriptApiTest, MeshesMadeForScriptsLiveUntilDestroyedUpToALimit) {
  // Fills the limit exactly. Meshes is a Lua global, so the handles are still there for the later
  // Run calls.
  const std::string make = "for i = 1, " + std::to_string(kScriptMeshLimit) +
                           " do Meshes[i] = TDTerrainUtils.CreateSquareMesh() end";
  Run("Meshes = {} " + make);
  Frames(1);
  EXPECT_EQ(Run("return Meshes[1].vertexCount").AsNumber(), 4);
  // The meshes above came from TDTerrainUtils and this call goes through TerrainUtils, so one
  // limit covers both names.
  EXPECT_NE(Fail("TerrainUtils.CreateSquareMesh(1)").find("too many meshes"), std::string::npos);
  Run("for i = 1, #Meshes do Object.Destroy(Meshes[i]) end");
  // No frame runs after the Destroy calls: the handle reads as null at once, and the next line
  // shows that the freed places can be used again.
  EXPECT_TRUE(Run("return IsNull(Meshes[1])").AsBool());
  EXPECT_EQ(Run("return TerrainUtils.CreateSquareMesh(1).vertexCount").AsNumber(), 4);
}

TEST_F(ScriptApiTest, TrackerEventsReachTheJavaBridge) {
  std::vector<std::string> calls;
  for (const char* method : {"sendTrackingWithEvent", "sendTrackingWithEventExt", "setTeagentPurchase"}) {
    // The lambda copies the method pointer, because the loop variable changes with each round, and
    // refers to the shared list, so the calls of all three methods end up in one sequence.
    engine::JavaBridge::Register(Tracker::kBridgeClass, method, [&calls, method](const engine::JavaArgs& args) {
      std::string line = method;
      // Texts as they are, other values by type and value ("int 3").
      for (const engine::JavaValue& a : args) line += " " + a.As<std::string>().value_or(a.Describe());
      calls.push_back(line);
      return engine::JavaValue();
    });
  }
  Run(R"(
    Tracker.PostAppsFlyerData("level", "12")
    Tracker.PostAppsFlyerData3("login", "ext")
    Tracker.SetTeagentPurchase("a", "b", "c", 3, "d", "e", true, 7)
  )");
  // Besides the order of the calls this pins the order and type of the arguments: 3 and 7 must
  // arrive as ints and true as a bool, not as texts.
  EXPECT_EQ(calls, (std::vector<std::string>{"sendTrackingWithEvent level 12", "sendTrackingWithEventExt login ext",
                                             "setTeagentPurchase a b c int 3 d e bool true int 7"}));
  engine::JavaBridge::Unregister(Tracker::kBridgeClass, "sendTrackingWithEvent");
  // The same call that went through above now fails, and the message must name the method that has
  // no handler.
  EXPECT_NE(Fail(R"(Tracker.PostAppsFlyerData("level", "12"))").find("sendTrackingWithEvent"), std::string::npos);
}

TEST_F(ScriptApiTest, ParticleScalingAndCollidersOfBatchDrawnSprites) {
  // The child is switched off before the scaling call, so the test also covers particle systems on
  // inactive descendants.
  Run(R"(
    Root = GameObject.New("fx")
    local child = GameObject.New("child")
    child.transform:SetParent(Root.transform)
    child:AddComponent("ParticleSystem")
    child:SetActive(false)
    Root:AddComponent("ParticleSystem")
    Lua.SetParticleScaleAble(Root)
  )");
  engine::GameObject* root = engine::GameObject::Find("fx");
  ASSERT_NE(root, nullptr);
  // The true argument includes inactive objects. Without it the child's system would be left out
  // and the count would not reach 2.
  const auto systems = root->GetComponentsInChildren<engine::ParticleSystem>(true);
  ASSERT_EQ(systems.size(), 2u);
  for (const engine::ParticleSystem* ps : systems)
    EXPECT_EQ(ps->scalingMode(), engine::ParticleSystemScalingMode::Hierarchy);

  // A batch-drawn sprite has no renderer; the collider takes the sprite's extent, divided by the local scale.
  SetGlobal("TestImage", std::make_shared<ImageRes>("test.png", 64, 32, true, false));
  // The scale has to be set before the collider is fitted, because the fit divides by it.
  Run(R"(
    local s = SpriteManager.Instance:CreateSprite()
    s:SetRes(TestImage)
    s:SetSize(4, 2)
    s.gameObject.name = "sprite"
    Lua.SetTransformScale(s.transform, 2, 1, 1)
    Lua.AutoScaleCollider(s.gameObject:AddComponent("BoxCollider"))
  )");
  engine::GameObject* sprite = engine::GameObject::Find("sprite");
  ASSERT_NE(sprite, nullptr);
  const engine::BoxCollider* collider = sprite->GetComponent<engine::BoxCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_NEAR(collider->size().x, 4.0f, 1e-4f);  // 8 world units across, scale 2
  // Each axis uses its own scale: the height of 2 at scale 1 stays 2, whereas the width of 4 is
  // doubled to 8 and divided back to 4.
  EXPECT_NEAR(collider->size().y, 2.0f, 1e-4f);
}

}  // namespace
