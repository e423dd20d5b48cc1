// Agents that share a surface steer round each other: passing head-on, giving way by priority, standing
// still while the game is paused, and letting go of their place when they go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "support/EngineTest.h"
#include "support/NavTestMesh.h"

using engine::GameObject;
using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshPathStatus;
using engine::Vector3;

namespace {

// Length of one simulated frame in seconds. Thirty frames make a second, so a loop bound of 600
// allows 20 seconds.
constexpr float kStep = 1.0f / 30.0f;

// A corridor 20 long and 4 wide along x, in two polygons.
std::shared_ptr<engine::NavMeshData> Corridor() { return vtest::MakeNavData({{0, 0, 10, 4}, {10, 0, 20, 4}}); }

// Live navigation data is held by NavMesh and not by a test, so it is cleared on both sides of a
// test; data left behind would give later agents a second surface to stand on. The base class is
// set up first and torn down last, which keeps the engine available while the data is removed.
class NavCrowdTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    NavMesh::RemoveAllNavMeshData();
  }
  void TearDown() override {
    NavMesh::RemoveAllNavMeshData();
    EngineTest::TearDown();
  }

  // Builds an agent with its object already placed at the given point before the component is
  // added, then sets the steering values. A lower priority number means more important. The
  // returned pointer is not owned by the caller; agents leave through their game object or an
  // engine reset.
  static NavMeshAgent* Agent(const Vector3& at, int priority = 50, float radius = 0.5f, float speed = 3.0f) {
    GameObject* go = GameObject::Create("agent");
    go->transform()->SetPosition(at);
    auto* agent = go->AddComponent<NavMeshAgent>();
    agent->SetRadius(radius);
    agent->SetSpeed(speed);
    agent->SetAvoidancePriority(priority);
    return agent;
  }

  static Vector3 At(const NavMeshAgent* agent) { return agent->transform()->position(); }
  // Distance in the ground plane only; a difference in height does not count.
  static float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
  // A request still waiting has no path yet, and a partial path can run out short of the goal, so
  // a small remaining distance alone would not prove arrival.
  static bool Arrived(const NavMeshAgent* agent) {
    return !agent->pathPending() && agent->pathStatus() == NavMeshPathStatus::PathComplete &&
           agent->remainingDistance() < 1e-3f;
  }

  // Two agents sent at each other along z = 2; the closest their centres came and how far each strayed
  // from the line.
  struct Meeting {
    // Starts at infinity so that the first measured distance replaces it.
    float closest = std::numeric_limits<float>::infinity();
    float strayA = 0, strayB = 0;
    bool bothArrived = false;
  };
  // Adds the corridor itself and expects no other data to be live. Both agents have 16 units to
  // walk at 3 units per second, about 5.3 seconds or 160 frames, so the limit of 600 leaves room
  // for stepping aside and still ends the loop if one gets stuck.
  Meeting HeadOn(int priorityA, int priorityB) {
    NavMesh::AddNavMeshData(Corridor(), Vector3(), 0);
    NavMeshAgent* a = Agent(Vector3(2, 0, 2), priorityA);
    NavMeshAgent* b = Agent(Vector3(18, 0, 2), priorityB);
    a->SetDestination(Vector3(18, 0, 2));
    b->SetDestination(Vector3(2, 0, 2));
    Meeting m;
    for (int i = 0; i < 600 && !m.bothArrived; ++i) {
      Frames(1, kStep);
      // Measured after every frame, because a brief overlap in the middle of the run would not
      // show in the final positions.
      m.closest = std::min(m.closest, Flat(At(a), At(b)));
      m.strayA = std::max(m.strayA, std::fabs(At(a).z - 2));
      m.strayB = std::max(m.strayB, std::fabs(At(b).z - 2));
      m.bothArrived = Arrived(a) && Arrived(b);
    }
    // The goals are checked here for whichever test calls this; the caller judges only how the two
    // passed.
    EXPECT_NEAR(At(a).x, 18, 1e-3);
    EXPECT_NEAR(At(b).x, 2, 1e-3);
    return m;
  }
};

TEST_F(NavCrowdTest, AgentsWalkingAtEachOtherPassWithoutTouchingAndBothArrive) {
  const Meeting m = HeadOn(50, 50);
  EXPECT_TRUE(m.bothArrived);
  // The crowd resolves overlaps over a few steps, so a sliver of one is its tolerance.
  EXPECT_GE(m.closest, 0.9f * (0.5f + 0.5f));
  // With equal priorities either one may do the stepping aside, so only the sum of the two is
  // tested. Both start on the line z = 2 and would show no stray at all if they walked straight
  // on.
  EXPECT_GT(m.strayA + m.strayB, 0.5f) << "they stepped aside, not through each other";
}

TEST_F(NavCrowdTest, TheLessImportantAgentGivesWay) {
  // A lower number is more important: the boss keeps to its line and the monster steps aside.
  const Meeting boss = HeadOn(97, 98);
  EXPECT_TRUE(boss.bothArrived);
  // The first argument of HeadOn belongs to agent a, so strayA is that of the more important
  // agent, 97.
  EXPECT_LT(boss.strayA, boss.strayB);
  EXPECT_LT(boss.strayA, 0.1f);
  EXPECT_GT(boss.strayB, 0.5f);
}

TEST_F(NavCrowdTest, AnAgentMeetingAStoppedOneInItsWayGoesRoundOrPushesItAsideByPriority) {
  // Priorities of the moving and the standing agent, and whether the walker is expected to hold
  // its line and push the other away.
  struct Case {
    int walker, stopped;
    bool walkerKeepsItsLine;
  };
  // Equal numbers and 99 against 98 make the walker go round; only 97 against 98 makes it the more
  // important one.
  for (const Case c : {Case{50, 50, false}, Case{99, 98, false}, Case{97, 98, true}}) {
    // The corridor of the preceding case must go first, or two data sets would lie on top of each
    // other.
    NavMesh::RemoveAllNavMeshData();
    NavMesh::AddNavMeshData(Corridor(), Vector3(), 0);
    // Only 0.1 off the walker's line, while the radii add up to 1, so the walker cannot pass
    // without one of them moving.
    NavMeshAgent* stopped = Agent(Vector3(10, 0, 2.1f), c.stopped);
    // With speed 0 and no destination it does not walk by itself; what strayStopped records is
    // being pushed.
    stopped->SetSpeed(0);
    NavMeshAgent* walker = Agent(Vector3(2, 0, 2), c.walker);
    walker->SetDestination(Vector3(18, 0, 2));
    float closest = std::numeric_limits<float>::infinity(), strayWalker = 0, strayStopped = 0;
    for (int i = 0; i < 400 && !Arrived(walker); ++i) {
      Frames(1, kStep);
      closest = std::min(closest, Flat(At(stopped), At(walker)));
      strayWalker = std::max(strayWalker, std::fabs(At(walker).z - 2));
      // Distance from its starting point in either direction, since a push may go along the
      // corridor as well as across it.
      strayStopped = std::max(strayStopped, Flat(At(stopped), Vector3(10, 0, 2.1f)));
    }
    SCOPED_TRACE(testing::Message() << c.walker << " meets " << c.stopped);
    EXPECT_TRUE(Arrived(walker));
    if (c.walkerKeepsItsLine) {
      EXPECT_LT(strayWalker, 0.02f) << "not even pushed";
      EXPECT_GT(strayStopped, 0.5f);
    } else {
      // Here the standing agent may shift a little, up to 0.2, but the walker has to do the
      // avoiding and keep nearly the full 1.0 between centres.
      EXPECT_GT(strayWalker, 0.5f);
      EXPECT_LT(strayStopped, 0.2f);
      EXPECT_GE(closest, 0.9f);
    }
    // The next case creates its own pair, so this one's agents must not remain in the corridor
    // with them.
    engine::Engine::Instance().Reset();
  }
}

TEST_F(NavCrowdTest, APausedGameDoesNotMoveTheCrowd) {
  NavMesh::AddNavMeshData(Corridor(), Vector3(), 0);
  NavMeshAgent* walker = Agent(Vector3(2, 0, 1));
  walker->SetDestination(Vector3(18, 0, 1));
  // Two standing on top of each other, which the crowd would push apart.
  NavMeshAgent* b = Agent(Vector3(15, 0, 3));
  NavMeshAgent* c = Agent(Vector3(15.2f, 0, 3));
  // Gets the walker moving and the overlapping pair under way, so that the pause has ongoing
  // movement to stop. The positions are taken only after these frames.
  Frames(5, kStep);
  const Vector3 atWalker = At(walker), atB = At(b), atC = At(c);
  // Frames go on running at scale 0, but no game time passes in them.
  engine::Time::SetTimeScale(0);
  Frames(30, kStep);
  EXPECT_EQ(At(walker), atWalker);
  EXPECT_EQ(At(b), atB);
  EXPECT_EQ(At(c), atC);
  // A request made during the pause is kept, not lost: it stays pending through a paused frame and
  // is taken up in the first frame after the scale returns to 1.
  b->SetDestination(Vector3(2, 0, 3));
  Frames(1, kStep);
  EXPECT_TRUE(b->pathPending()) << "the crowd takes no requests while paused";
  engine::Time::SetTimeScale(1);
  Frames(1, kStep);
  EXPECT_GT(At(walker).x, atWalker.x);
  EXPECT_FALSE(b->pathPending());
}

TEST_F(NavCrowdTest, RemovingAnAgentMidWalkFreesItsSlot) {
  // Room for every slot on a 40 x 40 square, one agent per 2.5-unit cell.
  NavMesh::AddNavMeshData(vtest::MakeNavData({{0, 0, 40, 40}}), Vector3(), 0);
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < engine::NavCrowd::kMaxAgents; ++i) {
    // Column i % 16 and row i / 16: agent 17 stands at (3.75, 3.75), and 256 agents would just
    // fill the square.
    const float x = 1.25f + 2.5f * static_cast<float>(i % 16), z = 1.25f + 2.5f * static_cast<float>(i / 16);
    agents.push_back(Agent(Vector3(x, 0, z), 50, 0.3f));
  }
  NavMeshAgent* walker = agents.back();
  walker->SetDestination(At(walker) + Vector3(0, 0, 15));
  // One agent more than there are slots, created after the others.
  NavMeshAgent* late = Agent(Vector3(20, 0, 38));
  late->SetDestination(Vector3(30, 0, 38));
  Frames(10, kStep);
  EXPECT_TRUE(late->pathPending()) << "every slot taken: it waits";
  EXPECT_EQ(At(late), Vector3(20, 0, 38));
  // The walker has to be still on its way, otherwise removing it would not test a removal in
  // mid-walk. Ten frames at 3 units per second cover at most 1 of its 15 units.
  ASSERT_TRUE(walker->hasPath());
  ASSERT_GT(walker->remainingDistance(), 1);

  // Destroying the object must give its slot back. Within the two frames that follow, the waiting
  // agent has to take the slot, receive its path and start moving, without asking for its
  // destination again.
  engine::Object::Destroy(walker->gameObject());
  Frames(1, kStep);
  Frames(1, kStep);
  EXPECT_FALSE(late->pathPending());
  EXPECT_EQ(late->pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_GT(At(late).x, 20);
}

TEST_F(NavCrowdTest, AgentsFollowTheirDataSetAndTheirObject) {
  // Data placed at an offset, removed mid-walk, then added again.
  auto surface = GameObject::Create("surface")->AddComponent<engine::NavMeshSurface>();
  // The corridor now covers x 100 to 120 in world space, and agents and destinations are given in
  // world positions.
  surface->transform()->SetPosition(Vector3(100, 0, 0));
  surface->SetNavMeshData(Corridor());
  surface->AddData();
  NavMeshAgent* a = Agent(Vector3(102, 0, 2));
  a->SetDestination(Vector3(118, 0, 2));
  Frames(10, kStep);
  // A third of a second at full speed would be 1 unit; half of that leaves time for speeding up.
  EXPECT_GT(At(a).x, 102.5f);
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);

  // Moved by hand: it goes on from where it was put.
  a->transform()->SetPosition(Vector3(115, 0, 3));
  Frames(1, kStep);
  EXPECT_GT(At(a).x, 115);
  EXPECT_NEAR(At(a).z, 3, 0.1f);
  EXPECT_FALSE(a->pathPending());
  // The open corridor makes the way straight, so what remains must equal the direct distance from
  // the new place; a path still measured from the old place would fail.
  EXPECT_NEAR(a->remainingDistance(), Flat(At(a), Vector3(118, 0, 2)), 1e-3);

  surface->RemoveData();
  // No frame runs in between, so the path has to go as soon as the data is removed.
  EXPECT_FALSE(a->hasPath()) << "the path goes with its data";
  const Vector3 stood = At(a);
  Frames(5, kStep);
  EXPECT_EQ(At(a), stood);

  surface->AddData();
  // The old path does not come back with the data, so a new destination is set.
  a->SetDestination(Vector3(102, 0, 2));
  // From about x = 115 back to 102 is 13 units, some 130 frames at 3 units per second.
  for (int i = 0; i < 300 && !Arrived(a); ++i) Frames(1, kStep);
  EXPECT_TRUE(Arrived(a));
  EXPECT_NEAR(At(a).x, 102, 1e-3);
}

TEST_F(NavCrowdTest, AnAgentWalksAPartialPathAsFarAsItGoes) {
  // Two parts of one data set with a gap between them.
  NavMesh::AddNavMeshData(vtest::MakeNavData({{0, 0, 5, 2}, {6, 0, 10, 2}}), Vector3(), 0);
  NavMeshAgent* a = Agent(Vector3(1, 0, 1));
  a->SetDestination(Vector3(8, 0, 1));
  // Arrived() would never be true here, since it asks for a complete path. The pending test comes
  // first so that a request not yet answered keeps the loop going.
  for (int i = 0; i < 200 && (a->pathPending() || a->remainingDistance() > 0); ++i) Frames(1, kStep);
  EXPECT_FALSE(a->pathPending());
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
  EXPECT_NEAR(At(a).x, 5, 1e-3) << "to the edge of its own part";
  // Counts to the end of the partial path and not to the requested point, which is still 3 units
  // away.
  EXPECT_EQ(a->remainingDistance(), 0);
}

TEST_F(NavCrowdTest, SettingsOutsideTheirRangeAreRefused) {
  NavMeshAgent* a = Agent(Vector3());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A refused value leaves the one set by Agent(), 3 for speed and 0.5 for radius, in place; it is
  // not clamped to the nearest limit.
  for (float bad : {nan, inf, -1.0f, NavMeshAgent::kMaxSpeed * 2}) {
    a->SetSpeed(bad);
    EXPECT_EQ(a->speed(), 3.0f) << bad;
  }
  for (float bad : {nan, -inf, -0.5f, NavMeshAgent::kMaxRadius * 2}) {
    a->SetRadius(bad);
    EXPECT_EQ(a->radius(), 0.5f) << bad;
  }
  a->SetAngularSpeed(nan);
  // Agent() does not set the turning speed, so 120 is the component's own default.
  EXPECT_EQ(a->angularSpeed(), 120.0f);
  // Zero lies inside both ranges and is accepted.
  a->SetSpeed(0);
  a->SetRadius(0);
  EXPECT_EQ(a->speed(), 0.0f);
  EXPECT_EQ(a->radius(), 0.0f);

  // A radius of 0 still walks; a destination that is not a number finds no path.
  NavMesh::AddNavMeshData(Corridor(), Vector3(), 0);
  a->transform()->SetPosition(Vector3(2, 0, 2));
  a->SetSpeed(3);
  a->SetDestination(Vector3(6, 0, 2));
  for (int i = 0; i < 100 && !Arrived(a); ++i) Frames(1, kStep);
  EXPECT_TRUE(Arrived(a));
  // The agent has just finished a valid path, so this also shows that the bad request replaces the
  // old status and does not move the agent.
  a->SetDestination(Vector3(nan, 0, 2));
  Frames(1, kStep);
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathInvalid);
  EXPECT_NEAR(At(a).x, 6, 1e-3);
}

}  // namespace
