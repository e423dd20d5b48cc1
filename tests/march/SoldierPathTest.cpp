/*
 * Runs SoldierPath on an engine object inside the script host, with a Lua script counting its
 * callbacks. A test sets the target and calls SearchPath; the Seeker answers during a later frame,
 * and the figure follows the result until it arrives, tells the script and lets the path go. Tests
 * therefore have to step a frame between asking and looking. Some replace the static search
 * function to control the points, and the last one searches the tile grid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/lua/LuaBindings.h"
#include "engine/math/Quaternion.h"
#include "engine/pathfinding/Seeker.h"
#include "march/MarchBindings.h"
#include "march/SoldierPath.h"
#include "script_host/ScriptHostFixture.h"
#include "world_map/TerrainMapData.h"
#include "world_map/TerrainUtils.h"

using engine::Seeker;
using engine::Vector3;

namespace {

const char* kSoldier = R"lua(
  local M = {}
  function M:Update(pos) Reports = Reports + 1 LastX = pos.x end
  function M:OnTargetReached() Arrived = Arrived + 1 end
  return M
)lua";

class SoldierPathTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    RegisterMarchBindings();
    StartWithScripts("lua_march", {Script("Soldier", kSoldier), Script("Utils/LuaData", "return {}")});
    Host_().LoadLuaBundle("lua_march");
    Host_().Initiate();
    // The script adds to these counters, and Lua raises an error on nil + 1, so they need values
    // before the first callback.
    Run("Reports = 0 Arrived = 0 LastX = nil");
  }
  void TearDown() override {
    // The search function is static, so a stub left in place would answer the next test's searches
    // too.
    Seeker::SetSearchFunction(nullptr);
    engine::LuaBindings::Remove(&BindMarchClasses);
    vtest::ScriptHostTest::TearDown();
  }
  // Each call points seeker at the newest figure's component, so it no longer reaches an earlier
  // one. The default yaw faces the way the straight routes lead.
  SoldierPath* NewSoldier(const Vector3& at, float yaw = 90) {
    engine::GameObject* go = engine::GameObject::Create("soldier");
    go->transform()->SetPosition(at);
    go->transform()->SetRotation(engine::Quaternion::Euler(0, yaw, 0));  // facing +x
    seeker = go->AddComponent<Seeker>();
    SoldierPath* s = go->AddComponent<SoldierPath>();
    s->SetScript("Soldier");
    return s;
  }
  int Arrived() { return static_cast<int>(Run("return Arrived").AsNumber()); }
  int Reports() { return static_cast<int>(Run("return Reports").AsNumber()); }
  Seeker* seeker = nullptr;
};

TEST_F(SoldierPathTest, WalksTwoPointsAtSpeedSlowsAndArrivesOnce) {
  SoldierPath* s = NewSoldier({0, 0, 0});
  s->target = {10, 0, 0};
  s->SearchPath();
  EXPECT_FALSE(s->searchAllowed());
  EXPECT_FALSE(seeker->IsDone());
  Frames(1);
  ASSERT_NE(s->followedPath(), nullptr);
  // Holding the result keeps it readable after the figure lets it go; recycling follows the
  // claims, not the shared pointers.
  auto result = s->followedPath();
  EXPECT_EQ(result->claims(), 1);

  float lastX = s->transform()->position().x;
  float fastest = 0;
  float nearEnd = 1;
  // 10 units at speed 3 take about 200 frames of 1/60 s, so 400 leaves room for slowing down and
  // still ends a stuck run.
  for (int i = 0; i < 400 && Arrived() == 0; ++i) {
    Frames(1);
    const float x = s->transform()->position().x;
    fastest = std::max(fastest, x - lastX);
    // Since nearEnd starts at 1, the later check fails if no frame falls into this window.
    if (10 - x < 0.4f && 10 - x > 0.2f) nearEnd = std::min(nearEnd, x - lastX);
    lastX = x;
  }
  EXPECT_EQ(Arrived(), 1);
  EXPECT_NEAR(fastest, 3.0f / 60.0f, 1e-3f);
  EXPECT_LT(nearEnd, 0.6f * 3.0f / 60.0f);  // slowed down within slowdownDistance of the steering point
  EXPECT_LE(10 - lastX, s->endReachedDistance + 1e-4f);
  EXPECT_EQ(s->followedPath(), nullptr);
  EXPECT_TRUE(result->recycled());
  Frames(30);
  EXPECT_EQ(Arrived(), 1);
  EXPECT_FLOAT_EQ(s->transform()->position().x, lastX);
}

TEST_F(SoldierPathTest, ASinglePointPathStartsAtTheFigure) {
  Seeker::SetSearchFunction([](const Vector3&, const Vector3& to, std::vector<Vector3>& points) {
    points = {to};
    return true;
  });
  SoldierPath* s = NewSoldier({0, 0, 0});
  s->target = {3, 0, 0};
  s->SearchPath();
  Frames(1);
  ASSERT_NE(s->followedPath(), nullptr);
  // The answer holds just the target; a start point is put in front of it, so that there is a leg
  // to walk.
  ASSERT_EQ(s->followedPath()->vectorPath.size(), 2u);
  EXPECT_EQ(s->followedPath()->vectorPath[1], Vector3(3, 0, 0));
  Frames(120);
  EXPECT_EQ(Arrived(), 1);
  EXPECT_NEAR(s->transform()->position().x, 3, 0.21f);
}

TEST_F(SoldierPathTest, SearchesAskedWhileDisabledStartOnEnable) {
  SoldierPath* s = NewSoldier({0, 0, 0});
  s->target = {5, 0, 0};
  s->SetEnabled(false);
  s->SearchPath();
  // While the component is disabled the request is kept as pending and the seeker stays idle.
  // Enabling starts it at once, without a frame.
  EXPECT_TRUE(s->searchPending());
  EXPECT_TRUE(seeker->IsDone());
  s->SetEnabled(true);
  EXPECT_FALSE(seeker->IsDone());
  EXPECT_FALSE(s->searchPending());

  // Disabled while it runs: aborted, and searched again from the new place on the next enable.
  s->SetEnabled(false);
  EXPECT_TRUE(seeker->IsDone());
  EXPECT_TRUE(s->searchPending());
  s->transform()->SetPosition({2, 0, 0});
  s->SetEnabled(true);
  std::shared_ptr<engine::PathResult> seen;
  seeker->AddPathCallback([&](const std::shared_ptr<engine::PathResult>& r) { seen = r; });
  Frames(1);
  ASSERT_NE(seen, nullptr);
  // The start is read on enabling, so it is the moved position 2 and not the 0 of the aborted
  // search.
  EXPECT_EQ(seen->startPoint, Vector3(2, 0, 0));
  EXPECT_EQ(s->followedPath(), seen);
}

TEST_F(SoldierPathTest, CatchUpSkipsTheWaypointsAlreadyPassed) {
  Seeker::SetSearchFunction([](const Vector3& from, const Vector3& to, std::vector<Vector3>& points) {
    for (int i = 0; i <= 10; ++i) points.push_back(Vector3::Lerp(from, to, static_cast<float>(i) / 10.0f));
    return true;
  });
  SoldierPath* s = NewSoldier({0, 0, 0});
  // Standing still leaves the catch-up as the thing that advances the waypoint. The points are 1
  // unit apart, so waypoint 4 lies at x = 4.
  s->canMove = false;
  s->target = {10, 0, 0};
  s->SearchPath();
  s->transform()->SetPosition({5, 0, 0});  // the figure moved on before the answer came
  Frames(1);
  ASSERT_NE(s->followedPath(), nullptr);
  // Three steering steps from the requested start: (0, 0, 0), (1, 0, 0), (2, 0, 0).
  EXPECT_EQ(s->waypoint(), 4);

  s->closestOnPathCheck = false;
  s->SearchPath();
  Frames(1);
  EXPECT_EQ(s->waypoint(), 0);
}

// A tiny pick distance from a script would make the catch-up walk billions of steps (or convert a number
// beyond the int range); it is held to its cap.
TEST_F(SoldierPathTest, ATinyPickDistanceDoesNotMakeTheCatchUpEndless) {
  Seeker::SetSearchFunction([](const Vector3& from, const Vector3& to, std::vector<Vector3>& points) {
    points = {from, to};
    return true;
  });
  // The figure ends up 5 units from the requested start. 5 / 1e-30 does not fit an int, while 5 /
  // 1e-6 is 5 million and does, so a bad conversion and a long walk are both tried.
  for (const char* dist : {"1e-30", "1e-6"}) {
    SoldierPath* s = NewSoldier({0, 0, 0});
    lua().SetGlobal("S", engine::LuaValue(static_cast<engine::Object*>(s)));
    Run(std::string("S.pickNextWaypointDist = ") + dist);
    s->target = {10, 0, 0};
    s->SearchPath();
    s->transform()->SetPosition({5, 0, 0});
    Run("Arrived = 0");
    Frames(1);  // the answer arrives; the walk past the end reaches it
    EXPECT_TRUE(s->searchAllowed()) << dist;
    EXPECT_LE(Arrived(), 1) << dist;
    engine::Object::Destroy(s->gameObject());
  }
}

TEST_F(SoldierPathTest, AFailedSearchKeepsThePathFollowed) {
  SoldierPath* s = NewSoldier({0, 0, 0});
  // A figure that cannot move does not arrive, and arriving would release the path this test wants
  // to see kept.
  s->canMove = false;
  s->target = {10, 0, 0};
  s->SearchPath();
  Frames(1);
  auto followed = s->followedPath();
  ASSERT_NE(followed, nullptr);
  Seeker::SetSearchFunction([](const Vector3&, const Vector3&, std::vector<Vector3>&) { return false; });
  std::shared_ptr<engine::PathResult> failed;
  seeker->AddPathCallback([&](const std::shared_ptr<engine::PathResult>& r) { failed = r; });
  s->SearchPath();
  Frames(1);
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(failed->error);
  // A failed result is not claimed by the figure, so it is recycled although this test still
  // points to it.
  EXPECT_TRUE(failed->recycled());
  EXPECT_EQ(s->followedPath(), followed);
  EXPECT_TRUE(s->searchAllowed());
  // No path: zero velocity.
  EXPECT_EQ(NewSoldier({0, 0, 0})->SteerVelocity({0, 0, 0}), Vector3());
}

TEST_F(SoldierPathTest, ReportsThePositionAboutTwentyTimesASecond) {
  SoldierPath* s = NewSoldier({4, 0, 0});
  // Exactly 0.05 s is not enough, the interval has to be exceeded: the report comes at 0.051 s and
  // leaves the timer near zero.
  Frames(1, 0.05f);
  EXPECT_EQ(Reports(), 0);  // the script's own per-frame call does not happen
  Frames(1, 0.001f);
  EXPECT_EQ(Reports(), 1);
  EXPECT_FLOAT_EQ(static_cast<float>(Run("return LastX").AsNumber()), 4);
  EXPECT_GE(s->reportTimer(), 0);
  EXPECT_LE(s->reportTimer(), 0.01f);
  // 60 frames are one second, so about 20 more reports. The interval is three frames long, and
  // rounding can push a report into the next frame, hence the wide range.
  Frames(60);
  EXPECT_GE(Reports(), 16);
  EXPECT_LE(Reports(), 22);
}

TEST_F(SoldierPathTest, LookAheadPointAndScriptFields) {
  SoldierPath* s = NewSoldier({0, 0, 0});
  // On the segment: forwardLook ahead; off it by 0.5: only 0.5 ahead; clamped at the end.
  EXPECT_EQ(s->LookAheadPoint({2, 0, 0}, {0, 0, 0}, {10, 0, 0}), Vector3(3, 0, 0));
  EXPECT_EQ(s->LookAheadPoint({2, 0, 0.5f}, {0, 0, 0}, {10, 0, 0}), Vector3(2.5f, 0, 0));
  EXPECT_EQ(s->LookAheadPoint({9.5f, 0, 0}, {0, 0, 0}, {10, 0, 0}), Vector3(10, 0, 0));
  // A leg of zero length gives its own point instead of NaN.
  EXPECT_EQ(s->LookAheadPoint({1, 0, 1}, {4, 0, 4}, {4, 0, 4}), Vector3(4, 0, 4));
  EXPECT_FLOAT_EQ(SoldierPath::XZSqrMagnitude({0, 5, 0}, {3, -2, 4}), 25);

  Run("Soldier = GameObject.Find('soldier'):GetComponent('SoldierPath')");
  Run("Soldier.speed = 6 Soldier.target = Vector3(1, 2, 3) Soldier.canMove = false");
  EXPECT_FLOAT_EQ(s->speed, 6);
  EXPECT_EQ(s->target, Vector3(1, 2, 3));
  EXPECT_FALSE(s->canMove);
  Run("Soldier:SearchPath()");
  EXPECT_FALSE(seeker->IsDone());

  // A zero direction has no heading, so the yaw of 90 stays.
  s->TurnTowards({0, 0, 0});
  EXPECT_FLOAT_EQ(s->transform()->eulerAngles().y, 90);
  // Towards +z by turningSpeed x dt of the way, about the vertical axis only.
  Frames(1, 0.1f);
  // The frame before this call sets the time step. +z is yaw 0, so going from 90 to 45 is half the
  // way in 0.1 s.
  s->TurnTowards({0, 0, 1});
  EXPECT_NEAR(s->transform()->eulerAngles().y, 45, 0.01f);
  s->TurnTowards({0, 5, 1});  // a pitched target still leaves only a turn about y
  const Vector3 euler = s->transform()->eulerAngles();
  EXPECT_LT(euler.y, 45);
  EXPECT_NEAR(euler.x, 0, 1e-3f);
  EXPECT_NEAR(euler.z, 0, 1e-3f);
}

// The search behind a script's SearchPath is a real one over the tile grid: the figure walks round a wall
// through its gap and arrives; a target walled in on every side is not reached at all.
TEST_F(SoldierPathTest, SearchesRunOnTheTileGridAndGoRoundBlockedTiles) {
  const int rows = TerrainUtils::MapRowSize;
  const int cols = TerrainUtils::MapColSize;
  TerrainUtils::MapRowSize = TerrainUtils::MapColSize = 20;
  TerrainMapData::SetMapMode(false, true);
  for (int z = 0; z < 15; ++z) TerrainMapData::SetBlockType(5, z, 1);  // a wall, open from z = 15 on
  SoldierPath* s = NewSoldier({1.5f, 0, 1.5f});
  s->speed = 10;
  Run("Soldier = GameObject.Find('soldier'):GetComponent('SoldierPath')");
  Run("Soldier.target = Vector3(9.5, 0, 1.5) Soldier:SearchPath()");
  Frames(1);
  ASSERT_NE(s->followedPath(), nullptr);
  const std::vector<Vector3> points = s->followedPath()->vectorPath;
  // The wall blocks the straight line from tile (1, 1) to (9, 1), so there must be at least one
  // bend between the two ends.
  ASSERT_GE(points.size(), 3u);
  for (size_t i = 1; i < points.size(); ++i) {
    EXPECT_TRUE(Seeker::Graph()->LineOfSight(static_cast<int>(points[i - 1].x), static_cast<int>(points[i - 1].z),
                                             static_cast<int>(points[i].x), static_cast<int>(points[i].z)))
        << "leg " << i << " crosses the wall";
  }
  float furthest = 0;
  for (int i = 0; i < 600 && Arrived() == 0; ++i) {
    Frames(1);
    furthest = std::max(furthest, s->transform()->position().z);
  }
  EXPECT_EQ(Arrived(), 1);
  EXPECT_GT(furthest, 14.0f) << "went round the wall's end";
  EXPECT_NEAR(s->transform()->position().x, 9.5f, 0.21f);

  // Walled in: the search fails and the figure stays.
  for (int x = 11; x <= 13; ++x) {
    // These eight tiles ring (12, 10), which itself stays open, so the search fails for want of a
    // way in and not because the target is blocked.
    for (int z = 9; z <= 11; ++z)
      if (x != 12 || z != 10) TerrainMapData::SetBlockType(x, z, 1);
  }
  Run("Soldier.target = Vector3(12.5, 0, 10.5) Soldier:SearchPath()");
  Frames(1);
  // The earlier path was released on arrival, and a failed search sets no new one.
  EXPECT_EQ(s->followedPath(), nullptr);
  EXPECT_TRUE(s->searchAllowed());
  const Vector3 at = s->transform()->position();
  Frames(30);
  EXPECT_EQ(s->transform()->position(), at);
  EXPECT_EQ(Arrived(), 1);
  Run("Soldier = nil");
  TerrainMapData::ReleaseData();
  TerrainUtils::MapRowSize = rows;
  TerrainUtils::MapColSize = cols;
}

}  // namespace
