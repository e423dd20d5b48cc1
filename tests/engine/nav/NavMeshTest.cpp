/*
 * Exercises navigation queries on small flat meshes, then the components built on them: a surface
 * that puts its data live and an agent that walks the paths found. Data is live per agent type and
 * at an offset, and queries answer in world space. The last test takes a mesh through its
 * serialized form and checks what parsing refuses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"
#include "support/EngineTest.h"
#include "support/NavTestMesh.h"

using engine::GameObject;
using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::NavMeshSurface;
using engine::Vector3;

namespace {

// An L: along x from 0 to 10 (z 0..2), then up z to 10 (x 8..10).
std::shared_ptr<engine::NavMeshData> LShape() {
  // The values are the low x and z and the high x and z of each rectangle. The three share whole
  // edges at x = 8 and z = 2, which joins them into one walkable area; the small square in the
  // middle is the corner.
  return vtest::MakeNavData({{0, 0, 8, 2}, {8, 0, 10, 2}, {8, 2, 10, 10}});
}

// NavMesh keeps live data outside the fixture, so it is emptied before and after a test;
// LiveDataCount and the queries below rely on starting from nothing.
class NavMeshTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    NavMesh::RemoveAllNavMeshData();
  }
  void TearDown() override {
    NavMesh::RemoveAllNavMeshData();
    EngineTest::TearDown();
  }
};

TEST_F(NavMeshTest, SamplePositionFindsTheNearestPointOfThatAgentTypeOnly) {
  auto live = NavMesh::AddNavMeshData(LShape(), Vector3(), 7);
  ASSERT_TRUE(live.valid());
  NavMeshHit hit;
  // (4, 5) lies beside the long arm, whose edge is at z = 2, so the nearest point is (4, 2) at
  // distance 3.
  ASSERT_TRUE(NavMesh::SamplePosition(Vector3(4, 0, 5), hit, 20, 7));
  EXPECT_NEAR(hit.position.x, 4, 1e-4);
  EXPECT_NEAR(hit.position.z, 2, 1e-4);
  EXPECT_NEAR(hit.distance, 3, 1e-4);
  EXPECT_FALSE(NavMesh::SamplePosition(Vector3(4, 0, 5), hit, 2, 7)) << "beyond the radius";
  // This point lies on the mesh itself, so only the agent type can make the query fail.
  EXPECT_FALSE(NavMesh::SamplePosition(Vector3(4, 0, 1), hit, 20, 0)) << "another agent type";
  // The handle from AddNavMeshData takes down exactly that data set; the same kind of query on
  // type 7 now finds nothing.
  live.Remove();
  EXPECT_FALSE(NavMesh::SamplePosition(Vector3(4, 0, 1), hit, 20, 7));
}

TEST_F(NavMeshTest, CalculatePathTurnsTheCornerAndRefusesOtherIslands) {
  NavMesh::AddNavMeshData(LShape(), Vector3(), 0);
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(1, 0, 1), Vector3(9, 0, 9), 0, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  // Stops the test here if the path is too short, because corners[1] is read below.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(path.corners.front().x, 1, 1e-4);
  EXPECT_NEAR(path.corners.back().z, 9, 1e-4);
  // The inner corner of the L is where the path bends.
  EXPECT_NEAR(path.corners[1].x, 8, 1e-3);
  EXPECT_NEAR(path.corners[1].z, 2, 1e-3);

  // Two islands of the same type: the far one cannot be reached.
  NavMesh::AddNavMeshData(vtest::MakeNavData({{0, 0, 2, 2}}), Vector3(20, 0, 0), 0);
  // The second data set covers x 20 to 22 and z 0 to 2, so (50, 50) lies off both.
  EXPECT_FALSE(NavMesh::CalculatePath(Vector3(1, 0, 1), Vector3(50, 0, 50), 0, path));
  // The status is written on failure too and replaces the PathComplete left from the first call.
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
}

TEST_F(NavMeshTest, PathToAnUnconnectedPartOfTheSameMeshIsPartial) {
  // Two rectangles of one data set with a gap between them.
  NavMesh::AddNavMeshData(vtest::MakeNavData({{0, 0, 2, 2}, {3, 0, 5, 2}}), Vector3(), 0);
  NavMeshPath path;
  // Returns true for a partial path as well, so callers that need to reach the goal must look at
  // the status.
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(1, 0, 1), Vector3(4, 0, 1), 0, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
  EXPECT_NEAR(path.corners.back().x, 2, 1e-4) << "as far as the start's part reaches";
}

TEST_F(NavMeshTest, DataPlacedAtAnOffsetAnswersInWorldSpace) {
  NavMesh::AddNavMeshData(LShape(), Vector3(100, 0, 0), 0);
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(101, 0, 1), Vector3(109, 0, 9), 0, path));
  // The bend at x = 8 in the data's own space comes out at 108.
  EXPECT_NEAR(path.corners[1].x, 108, 1e-3);
  EXPECT_FALSE(NavMesh::IsOnNavMesh(Vector3(5, 0, 1), 0));
}

TEST_F(NavMeshTest, SurfaceSwapsItsDataAtRunTime) {
  GameObject* go = GameObject::Create("surface");
  auto* surface = go->AddComponent<NavMeshSurface>();
  EXPECT_FALSE(surface->isLive()) << "no data yet";
  // Type and data are set first; AddData then makes them live under type 3, as the query below
  // confirms.
  surface->SetAgentTypeID(3);
  surface->SetNavMeshData(LShape());
  surface->AddData();
  EXPECT_TRUE(surface->isLive());
  EXPECT_TRUE(NavMesh::IsOnNavMesh(Vector3(9, 0, 9), 3));
  // The old data is taken down before the new is set, and the count of 1 shows that the two do not
  // add up.
  surface->RemoveData();
  surface->SetNavMeshData(vtest::MakeNavData({{0, 0, 2, 2}}));
  surface->AddData();
  EXPECT_EQ(NavMesh::LiveDataCount(), 1);
  // (9, 9) lay in the upright arm of the L and is outside the new 2 x 2 square.
  EXPECT_FALSE(NavMesh::IsOnNavMesh(Vector3(9, 0, 9), 3));
  // Deactivating the object takes its data down without a call to RemoveData.
  go->SetActive(false);
  EXPECT_EQ(NavMesh::LiveDataCount(), 0);
}

TEST_F(NavMeshTest, AgentPathIsPendingForOneFrameThenWalksAtItsSpeed) {
  NavMesh::AddNavMeshData(LShape(), Vector3(), 0);
  GameObject* go = GameObject::Create("agent");
  go->transform()->SetPosition(Vector3(1, 0, 1));
  auto* agent = go->AddComponent<NavMeshAgent>();
  agent->SetSpeed(2);
  agent->SetDestination(Vector3(9, 0, 9));
  EXPECT_TRUE(agent->pathPending());
  // Infinite while waiting, so a test for a small remaining distance does not mistake a new
  // request for an arrival.
  EXPECT_TRUE(std::isinf(agent->remainingDistance()));
  Frames(1, 0.1f);
  EXPECT_FALSE(agent->pathPending());
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
  ASSERT_GE(agent->path().corners.size(), 3u);
  EXPECT_EQ(agent->path().corners[0], go->transform()->position()) << "the agent's own position first";
  EXPECT_NEAR(agent->path().corners.back().x, 9, 1e-3);
  EXPECT_NEAR(agent->path().corners.back().z, 9, 1e-3);
  // Length of the whole way, from (1, 1) to the bend at (8, 2) and on to (9, 9): twice the root of
  // 50, about 14.14.
  const float whole = std::hypot(7.0f, 1.0f) + std::hypot(1.0f, 7.0f);
  EXPECT_NEAR(agent->remainingDistance(), whole - Vector3::Distance(Vector3(1, 0, 1), go->transform()->position()),
              0.05f)
      << "it walks as the path arrives";
  // Once up to speed on the straight it covers speed x time.
  Frames(2, 0.1f);
  const float before = agent->remainingDistance();
  Frames(1, 0.1f);
  // 2 units per second for 0.1 seconds is 0.2.
  EXPECT_NEAR(before - agent->remainingDistance(), 0.2f, 0.02f);
  // Ten seconds at speed 2 would cover 20 units, more than the whole way, so the agent must also
  // stop at the goal.
  Frames(100, 0.1f);
  EXPECT_NEAR(go->transform()->position().x, 9, 1e-3);
  EXPECT_NEAR(go->transform()->position().z, 9, 1e-3);
  // Arriving does not drop the path; ResetPath does.
  EXPECT_TRUE(agent->hasPath());
  EXPECT_NEAR(agent->remainingDistance(), 0, 1e-4);
  agent->ResetPath();
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathInvalid);

  // An agent of a type without live data gets no path and stays where it is.
  agent->SetAgentTypeID(5);
  agent->SetDestination(Vector3(1, 0, 1));
  Frames(3, 0.5f);
  EXPECT_FALSE(agent->pathPending());
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathInvalid);
  // The request was for x = 1; after 1.5 seconds the agent is still where the earlier walk ended.
  EXPECT_NEAR(go->transform()->position().x, 9, 1e-3);
}

TEST_F(NavMeshTest, NavmeshAssetTypeParsesTheBakedForm) {
  const auto* type = engine::AssetTypes::Find("navmesh");
  ASSERT_NE(type, nullptr);
  std::vector<uint8_t> bytes = LShape()->Serialize();
  engine::AssetLoadContext context{"Assets/road_n.asset", "road_n", nullptr};
  auto loaded = type->load(bytes, context);
  ASSERT_NE(loaded.asset, nullptr) << loaded.error;
  EXPECT_EQ(engine::AssetCast<engine::NavMeshData>(loaded.asset)->polygonCount(), 3);
  // A single missing byte at the end must make loading fail, not yield a mesh cut short.
  bytes.resize(bytes.size() - 1);
  EXPECT_EQ(type->load(bytes, context).asset, nullptr);

  // Meshes so large or coarse that their points leave the range the crowds count in are refused.
  using Polygons = engine::NavMeshData::Polygons;
  // One change per entry to a mesh that is otherwise valid, so a refusal can only come from that
  // value.
  const std::vector<void (*)(Polygons&)> tooBig = {
      [](Polygons& p) { p.cellSize = 1e30f; },
      [](Polygons& p) { p.cellHeight = 11; },
      [](Polygons& p) { p.boundsMin.x = -2e6f; },
      [](Polygons& p) { p.boundsMax.z = 1e30f; },
  };
  for (size_t i = 0; i < tooBig.size(); ++i) {
    // A fresh copy each round, so the changes do not pile up.
    Polygons p = LShape()->polygons();
    tooBig[i](p);
    std::string error;
    // The oversized mesh can be built and serialized; it is Parse that turns it down, returning
    // null and filling in the error text.
    EXPECT_EQ(engine::NavMeshData::Parse(engine::NavMeshData(p).Serialize(), error), nullptr) << i;
    EXPECT_FALSE(error.empty()) << i;
  }
}

}  // namespace
