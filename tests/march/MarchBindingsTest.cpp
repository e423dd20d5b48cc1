/*
 * Runs Lua snippets against the march bindings and checks both ends: what the script gets back,
 * and what the C++ route cache and line batches hold afterwards. The fixture registers the
 * bindings before it starts the script host, then loads the script bundle and initiates it, so the
 * tables are there for the first snippet. Routes go from MapPathUtil.Draw into a static cache,
 * lines from PathLine.Create into the batch of their material name. Lua globals such as D and L
 * carry an object from one snippet to the next.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "engine/assets/Resources.h"
#include "engine/lua/LuaBindings.h"
#include "engine/render/Camera.h"
#include "march/LineManager.h"
#include "march/MapPathUtil.h"
#include "march/MarchBindings.h"
#include "march/PathLine.h"
#include "script_host/ScriptHostFixture.h"

namespace {

class MarchBindingsTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    RegisterMarchBindings();
    MapPathUtil::ResetForTests();
    StartWithScripts("lua_march", {Script("Utils/LuaData", "return {}")});
    Host_().LoadLuaBundle("lua_march");
    Host_().Initiate();
  }
  // The route cache and the binding list outlive a test, so both are put back before the base
  // class tears the host down.
  void TearDown() override {
    MapPathUtil::ResetForTests();
    engine::LuaBindings::Remove(&BindMarchClasses);
    vtest::ScriptHostTest::TearDown();
  }
};

// A width a script gives a line is held to its range: a line of width 0 would cut segments endlessly.
TEST_F(MarchBindingsTest, LineWidthsOutsideTheirRangeAreRefused) {
  // Lua evaluates each text. 0/0 gives NaN, which slips through a check of the form x < low or x >
  // high, as both comparisons are false.
  for (const char* width : {"0", "-1", "0/0", "1e30"}) {
    const std::string error = Fail(std::string("PathLine.Create('route', ") + width + ", 1, 1)");
    EXPECT_NE(error.find("bad argument #2 to 'PathLine.Create' (number out of range: number 0.001..1000000)"),
              std::string::npos)
        << width << ": " << error;
  }
  EXPECT_TRUE(Run("return PathLine.Create('route', 0.5, 1, 1) ~= nil").AsBool());
}

TEST_F(MarchBindingsTest, ScriptsDrawRoutesAndLines) {
  engine::Resources::AddBuiltinBundle(engine::AssetBundle::LoadFromMemory(vtest::BuildBundle(
      {{"PathLine.prefab", "template", vtest::Bytes(R"({"objects": [{"name": "PathLine", "components": [
           {"type": "LineRenderer"}, {"type": "MarchSimulator.PathDrawer"}]}]})")}})));
  // The cells are x, z pairs: (0, 0), (3, 0), (3, 2). SetUp emptied the cache, so the first entry
  // below is this route.
  Run("D = MapPathUtil.Draw({0, 0, 3, 0, 3, 2}, {1, 2}, true, false)");
  EXPECT_EQ(Run("return D.gameObject.name").AsString(), "Path_" + std::to_string(MapPathUtil::Paths().begin()->first));
  EXPECT_FALSE(Run("return D.IsVisible").AsBool());  // the view square is still (0, 0, 0)
  Run("D.Speed = 2 D.Active = false");
  EXPECT_FLOAT_EQ(static_cast<float>(Run("return D.Speed").AsNumber()), 2);
  EXPECT_FALSE(Run("return D.Active").AsBool());
  // An odd count of cell numbers answers nil, while too few extras raise a script error that names
  // the argument.
  EXPECT_TRUE(Run("return MapPathUtil.Draw({0, 0, 3}, {1, 2}, true, false) == nil").AsBool());
  EXPECT_NE(Fail("MapPathUtil.Draw({0, 0, 3, 0}, {1}, true, false)").find("extras"), std::string::npos);
  Run("D:DestroySelf()");
  // Destruction takes effect with the frame; from then on the script's handle raises an error
  // instead of reaching a dead object.
  Frames(1);
  EXPECT_NE(Fail("return D.IsVisible").find("destroyed"), std::string::npos);

  Run(R"lua(
    L = PathLine.Create('road_mat', 1, 1, 0.5)
    L:InitiatePrepare()
    L:InitiateAdd(Vector3(0, 0, 0))
    L:InitiateAdd(Vector3(4, 0, 0))
    L:InitiatePush()
    L.Speed = 3
  )lua");
  EXPECT_TRUE(Run("return L.active").AsBool());
  RectsGroup* group = LineManager::Instance().GetRectsGroup("road_mat");
  // Two points with a pair of vertices each.
  ASSERT_EQ(group->VertexCount(), 4);
  EXPECT_EQ(group->UV2s()[0], engine::Vector2(3, 100));
  Run("L.active = false");
  EXPECT_TRUE(group->Items().empty());
  Run("L = nil collectgarbage()");
}

// Two marches whose route IDs collide: each drawer shows its own cells.
TEST_F(MarchBindingsTest, MarchesWithCollidingIdsKeepTheirOwnRoutes) {
  engine::Resources::AddBuiltinBundle(engine::AssetBundle::LoadFromMemory(vtest::BuildBundle(
      {{"PathLine.prefab", "template", vtest::Bytes(R"({"objects": [{"name": "PathLine", "components": [
           {"type": "LineRenderer"}, {"type": "MarchSimulator.PathDrawer"}]}]})")}})));
  Run(R"lua(
    A = MapPathUtil.Draw({0, 4096, 9, 9}, {1, 2}, false, false)
    B = MapPathUtil.Draw({1, 0, 9, 9}, {1, 2}, false, false)
  )lua");
  EXPECT_TRUE(Run("return A.gameObject.name == B.gameObject.name").AsBool());
  auto* a = MapPathUtil::Paths().begin()->second.path.get();
  // std::next below needs a second entry, so the size must be two before going on.
  ASSERT_EQ(MapPathUtil::Paths().size(), 2u);
  auto* b = std::next(MapPathUtil::Paths().begin())->second.path.get();
  EXPECT_NE(a, b);
  EXPECT_NE(a->StartPos, b->StartPos);
  Run("A:DestroySelf() B:DestroySelf() A = nil B = nil");
}

// A template without a drawer gives nil and leaves nothing under "Paths".
TEST_F(MarchBindingsTest, ATemplateWithoutADrawerLeavesNoObject) {
  engine::Resources::AddBuiltinBundle(engine::AssetBundle::LoadFromMemory(vtest::BuildBundle(
      {{"PathLine.prefab", "template",
        vtest::Bytes(R"({"objects": [{"name": "PathLine", "components": [{"type": "LineRenderer"}]}]})")}})));
  EXPECT_TRUE(Run("return MapPathUtil.Draw({0, 0, 3, 0}, {1, 2}, true, false) == nil").AsBool());
  // The rejected copy is gone after a frame, but the "Paths" root made for it stays, without
  // children.
  Frames(1);
  engine::GameObject* paths = engine::GameObject::Find("Paths");
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(paths->transform()->childCount(), 0);
}

}  // namespace
