/*
 * Checks the strip geometry of PathLine and its life inside a RectsGroup batch. Points come in
 * through Initiate, InitiateByBytes or the Prepare, Add, Push sequence; each becomes a pair of
 * vertices, side A at the even index and side B after it, half a width to either side. The line
 * then writes its vertices, UVs, colours and speed into a range of the batch that begins at
 * StartIndex. That index can move when the batch compacts during a frame, so tests read it again
 * after one. The batch also shares ownership of its lines while they are in it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "march/LineManager.h"
#include "march/PathLine.h"
#include "support/EngineTest.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// The byte form InitiateByBytes takes: three floats per point, 12 bytes, with no count or header
// in front. No points give an empty string.
Vantor::StringBytes Pack(const std::vector<Vector3>& points) {
  std::vector<uint8_t> bytes(points.size() * 12);
  for (size_t i = 0; i < points.size(); ++i) {
    const float xyz[3] = {points[i].x, points[i].y, points[i].z};
    std::memcpy(bytes.data() + i * 12, xyz, 12);
  }
  return Vantor::StringBytes(std::move(bytes));
}

class PathLineTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
    material->SetName("route");
    group = RectsGroup::CreateGroup(material, false, true, true, true);
  }
  std::shared_ptr<PathLine> Line(float width = 1, float uvRatio = 1, float uvHeight = 0.5f) {
    return PathLine::Create(group, width, uvRatio, uvHeight);
  }
  // Not owned here. It dangles once a test has destroyed the group and a frame has passed.
  RectsGroup* group = nullptr;
};

TEST_F(PathLineTest, StraightLineHasSideAOnTheLeftAndUGrowsWithDistance) {
  auto line = Line();
  EXPECT_FALSE(line->active());
  line->Initiate({0, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(line->active());
  ASSERT_EQ(line->vertices().size(), 4u);
  // Heading +x, left is +z, so side A lies at half the width, +0.5, and side B at -0.5.
  ExpectNear(line->vertices()[0], {0, 0, 0.5f});
  ExpectNear(line->vertices()[1], {0, 0, -0.5f});
  ExpectNear(line->vertices()[2], {10, 0, 0.5f});
  ExpectNear(line->vertices()[3], {10, 0, -0.5f});
  // U is distance / width x uvRatio, so it reaches 10 at the end; V is 0 on side A and uvHeight on
  // side B.
  const std::vector<Vector2> uvs{{0, 0}, {0, 0.5f}, {10, 0}, {10, 0.5f}};
  EXPECT_EQ(line->uvs(), uvs);
  // Written into the batch: positions, UVs, white colours and (Speed, 100).
  ASSERT_EQ(group->VertexCount(), 4);
  ExpectNear(group->Vertices()[2], {10, 0, 0.5f});
  EXPECT_EQ(group->UVs()[3], Vector2(10, 0.5f));
  EXPECT_EQ(group->Colors()[1], Color::white);
  EXPECT_EQ(group->UV2s()[0], Vector2(1, 100));
}

TEST_F(PathLineTest, LongSegmentsAreCutIntoSectionsOfAboutTheLargestUSpan) {
  auto line = Line();
  struct Case {
    float length, width, uvRatio;
    size_t points;
  };
  // The counts follow the U span divided by 2048, rounded, with at least one section. 3071 gives
  // 1.4995, so one section and two points; 3073 gives 1.5005, so two sections. A ratio of 4 makes
  // 20000 of 5000, about 9.8 and so ten sections, while a width of 4 leaves 1250 and one section.
  for (const Case& c : {Case{10, 1, 1, 2}, Case{5000, 1, 1, 3}, Case{3071, 1, 1, 2}, Case{3073, 1, 1, 3},
                        Case{5000, 1, 4, 11}, Case{5000, 4, 1, 2}}) {
    SCOPED_TRACE(c.length);
    auto l = PathLine::Create(group, c.width, c.uvRatio, 1);
    std::vector<Vector3> points = l->SubdivideSegment({0, 0, 0}, {c.length, 0, 0});
    ASSERT_EQ(points.size(), c.points);
    for (size_t i = 0; i < points.size(); ++i)
      EXPECT_NEAR(points[i].x, c.length * static_cast<float>(i) / static_cast<float>(points.size() - 1), 1e-2f);
  }
  line->Initiate({0, 0, 0}, {5000, 0, 0});
  ASSERT_EQ(line->vertices().size(), 6u);
  // Three points, so index 2 is side A of the one added in the middle.
  ExpectNear(line->vertices()[2], {2500, 0, 0.5f});
}

// Widths of 0 or next to it, points that are no number and edges of any length cut a segment into at most
// kMaxSubdivisions sections; more points than kMaxPoints are refused.
TEST_F(PathLineTest, SectionsAndPointsStayWithinTheirCaps) {
  struct Case {
    float width;
    Vector3 from, to;
    size_t points;
  };
  const float nan = std::nanf("");
  // Width 0 makes the U span infinite, and 1e30 / 1e-30 overflows a float to the same; both end at
  // the cap. A NaN start, or 0 / 0 from an edge without length, gives a NaN span and falls back to
  // the two end points. Converting such values to an integer unchecked would be undefined.
  for (const Case& c : {Case{0, {0, 0, 0}, {10, 0, 0}, PathLine::kMaxSubdivisions + 2u},
                        Case{1e-30f, {0, 0, 0}, {1e30f, 0, 0}, PathLine::kMaxSubdivisions + 2u},
                        Case{1, {nan, 0, 0}, {1, 0, 0}, 2}, Case{0, {0, 0, 0}, {0, 0, 0}, 2},
                        Case{1, {0, 0, 0}, {INFINITY, 0, 0}, PathLine::kMaxSubdivisions + 2u}}) {
    SCOPED_TRACE(c.width);
    auto l = PathLine::Create(group, c.width, 1, 1);
    EXPECT_EQ(l->SubdivideSegment(c.from, c.to).size(), c.points);
    l->Initiate(c.from, c.to);
    EXPECT_EQ(l->vertices().size(), 2 * c.points);
  }
  auto line = Line();
  line->InitiateByBytes(Pack({{0, 0, 0}, {1, 0, 0}}), 0);
  ASSERT_EQ(line->vertices().size(), 4u);
  // One point over the limit.
  line->InitiateByBytes(Pack(std::vector<Vector3>(PathLine::kMaxPoints + 1, Vector3(1, 0, 0))), 0);
  EXPECT_EQ(line->vertices().size(), 4u);  // refused: the line stays as it was
}

TEST_F(PathLineTest, GentleTurnGetsTheMitre) {
  auto line = Line(2);  // half width 1
  // Prepare starts a new list, Add appends to it, and Push builds the vertices and hands them to
  // the batch.
  line->InitiatePrepare();
  for (Vector3 p : {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10)}) line->InitiateAdd(p);
  line->InitiatePush();
  ASSERT_EQ(line->vertices().size(), 6u);
  // Left turn by 90 degrees: the pair lies on the bisector at half x sqrt(2).
  ExpectNear(line->vertices()[2], {9, 0, 1});
  ExpectNear(line->vertices()[3], {11, 0, -1});
  // The last point continues straight on, perpendicular to +z: side A on the left (-x).
  ExpectNear(line->vertices()[4], {9, 0, 10});
  ExpectNear(line->vertices()[5], {11, 0, 10});
  EXPECT_FLOAT_EQ(line->uvs()[4].x, 10.0f);  // (10 + 10) / width 2
}

// After the U-turn the line heads for -x, where left is -z. Unflipped, side A would jump from z =
// 1 to z = -1 and the strip would cross itself between the pairs.
TEST_F(PathLineTest, SharpTurnCrossesTheSidesAndFlipsLaterPairs) {
  auto line = Line(2);
  line->InitiatePrepare();
  for (Vector3 p : {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(0, 0, 0.0f), Vector3(-10, 0, 0)}) line->InitiateAdd(p);
  line->InitiatePush();
  ASSERT_EQ(line->vertices().size(), 8u);
  ExpectNear(line->vertices()[0], {0, 0, 1});
  // U-turn: half / sin(h) along the bisector of the two directions.
  ExpectNear(line->vertices()[2], {10, 0, 1});
  ExpectNear(line->vertices()[3], {10, 0, -1});
  // Afterwards every pair is turned by 180 degrees, so side A stays on the +z edge.
  ExpectNear(line->vertices()[4], {0, 0, 1});
  ExpectNear(line->vertices()[5], {0, 0, -1});
  ExpectNear(line->vertices()[6], {-10, 0, 1});
}

// The first and last points are equal, so both pairs must coincide or the corner would show a gap.
// The closing point still has its own pair, since U there is 40 / 2 = 20 and not 0.
TEST_F(PathLineTest, ClosedLoopTakesItsFirstPairFromTheLastPoint) {
  auto line = Line(2);
  line->InitiatePrepare();
  for (Vector3 p : {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10), Vector3(0, 0, 0)})
    line->InitiateAdd(p);
  line->InitiatePush();
  ASSERT_EQ(line->vertices().size(), 10u);
  // The last point looks towards points[1]: a left turn from -z to +x, mitred at the corner.
  ExpectNear(line->vertices()[8], {1, 0, 1});
  ExpectNear(line->vertices()[9], {-1, 0, -1});
  ExpectNear(line->vertices()[0], line->vertices()[8]);
  ExpectNear(line->vertices()[1], line->vertices()[9]);
}

// The fraction keeps its sign: -1.25 becomes -0.25, not 0.75. The whole part can go, as it would
// only shift U by full texture repeats.
TEST_F(PathLineTest, SetupOffsetKeepsOnlyTheFraction) {
  auto line = Line();
  for (auto [offset, u] : {std::pair{-1.25f, -0.25f}, std::pair{2.25f, 0.25f}, std::pair{0.0f, 0.0f}}) {
    line->InitiateByBytes(Pack({{0, 0, 0}, {1, 0, 0}}), offset);
    EXPECT_FLOAT_EQ(line->uOffset(), u);
    EXPECT_FLOAT_EQ(line->uvs()[0].x, u);
    EXPECT_FLOAT_EQ(line->uvs()[2].x, u + 1);
  }
}

TEST_F(PathLineTest, SameSizeUpdateStaysInPlaceOtherSizesLeaveAndRejoin) {
  auto first = Line();
  auto second = Line();
  first->InitiateByBytes(Pack({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 0);
  second->Initiate({0, 0, 5}, {1, 0, 5});
  ASSERT_EQ(first->StartIndex(), 0);
  // Three points take six vertices, so the second line starts at 6.
  ASSERT_EQ(second->StartIndex(), 6);
  // Settles the batch, so that NeedsCompact below speaks of the next update alone.
  Frames(1);

  first->InitiateByBytes(Pack({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}), 0);
  EXPECT_EQ(first->StartIndex(), 0);
  EXPECT_FALSE(group->NeedsCompact());
  ExpectNear(group->Vertices()[4], {2, 0, 1.5f});

  // Four vertices instead of six do not fit the old range exactly: the line gives up 0 to 5 and
  // joins again after the second line, which holds 6 to 9.
  first->InitiateByBytes(Pack({{0, 0, 2}, {3, 0, 2}}), 0);
  EXPECT_EQ(first->StartIndex(), 10);  // appended after `second`
  EXPECT_TRUE(group->NeedsCompact());
  // Compaction closes the gap in batch order: the second line moves to 0 and the first follows at
  // 4.
  Frames(1);
  EXPECT_EQ(second->StartIndex(), 0);
  EXPECT_EQ(first->StartIndex(), 4);
  EXPECT_EQ(group->VertexCount(), 8);
  // Index 6 is the first line's start, 4, plus 2: side A of its end point.
  ExpectNear(group->Vertices()[6], {3, 0, 2.5f});
}

TEST_F(PathLineTest, ColourAndSpeedRewriteTheirOwnStream) {
  auto line = Line();
  line->Initiate({0, 0, 0}, {1, 0, 0});
  // A frame uploads the batch and clears its dirty flag, so the flag seen next comes from
  // SetSpeed.
  Frames(1);
  line->SetSpeed(2);
  EXPECT_TRUE(group->IsDirty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(group->UV2s()[i], Vector2(2, 100));
  line->SetColor(Color::red);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(group->Colors()[i], Color::red);
  // Clears the flag again; setting values the line already has must not cause another upload.
  Frames(1);
  line->SetColor(Color::red);  // unchanged: no refresh
  line->SetSpeed(2);
  EXPECT_FALSE(group->IsDirty());
}

TEST_F(PathLineTest, ActiveLeavesAndRejoinsKeepingGeometry) {
  auto line = Line();
  line->SetActive(true);  // no points yet: the batch refuses it
  EXPECT_FALSE(line->active());
  line->Initiate({0, 0, 0}, {1, 0, 0});
  line->SetActive(false);
  EXPECT_FALSE(line->active());
  // Leaving the batch drops the range there, not the line's own vertices, which is why it can
  // rejoin without new points.
  EXPECT_EQ(line->vertices().size(), 4u);
  // A change made while out of the batch does not bring the line back; it shows when it rejoins.
  line->SetColor(Color::green);
  line->SetSpeed(3);
  EXPECT_FALSE(line->active());
  line->SetActive(true);
  ASSERT_TRUE(line->active());
  // Rejoining may place the line anywhere in the batch, so its range is asked for and not assumed
  // to start at 0.
  const int s = line->StartIndex();
  EXPECT_EQ(group->Colors()[s], Color::green);
  EXPECT_EQ(group->UV2s()[s + 3], Vector2(3, 100));
  // Zero points: zero vertices, out of the batch.
  line->InitiateByBytes(Pack({}), 0);
  EXPECT_FALSE(line->active());
  // Five bytes do not hold one whole point.
  line->InitiateByBytes(Vantor::StringBytes(std::string_view("short")), 0);
  EXPECT_FALSE(line->active());
}

TEST_F(PathLineTest, ProjectPointPlacesEveryVertex) {
  struct Lifted : PathLine {
    using PathLine::PathLine;
    // Called for the finished vertices on both sides, not just for the centre points, so an
    // override can lay the whole strip on a surface.
    Vector3 ProjectPoint(const Vector3& p) override { return {p.x, 7, p.z}; }
  };
  // Built directly, because PathLine::Create would make the base class and not this override.
  auto line = std::make_shared<Lifted>(group, 1.0f, 1.0f, 1.0f);
  line->Initiate({0, 0, 0}, {4, 0, 0});
  for (const Vector3& v : line->vertices()) EXPECT_FLOAT_EQ(v.y, 7);
}

TEST_F(PathLineTest, LineManagerKeepsOneLiveBatchPerMaterialName) {
  RectsGroup* a = LineManager::Instance().GetRectsGroup("road_mat");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(LineManager::Instance().GetRectsGroup("road_mat"), a);
  EXPECT_NE(LineManager::Instance().GetRectsGroup("river_mat"), a);
  auto line = PathLine::Create("road_mat", 1, 1, 1);
  // The overload that takes a material name finds its batch through LineManager and so lands in
  // the same one.
  EXPECT_EQ(line->Group(), a);
  EXPECT_EQ(PathLine::GetMaterial("road_mat"), a->Material());
  a->Destroy();
  // Once the batch is dead, the line's reference to it reads as null instead of dangling.
  Frames(1);
  EXPECT_EQ(line->Group(), nullptr);
  line->Initiate({0, 0, 0}, {1, 0, 0});  // its batch is gone: the line stays out of any
  EXPECT_FALSE(line->active());
  // The manager notices that its entry is dead and makes a new batch. The result is not compared
  // with `a`, whose address could have been used again.
  RectsGroup* b = LineManager::Instance().GetRectsGroup("road_mat");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(engine::Ref<RectsGroup>(b), engine::Ref<RectsGroup>());
  EXPECT_TRUE(b->IsAlive());
}

}  // namespace

namespace {

// Callers may drop a line and still see it drawn, because the batch holds a shared pointer to it.
// Leaving the batch is then what ends its life.
TEST_F(PathLineTest, ABatchKeepsItsLinesAliveUntilTheyLeave) {
  auto line = Line();
  line->Initiate({0, 0, 0}, {1, 0, 0});
  std::weak_ptr<PathLine> weak = line;
  line.reset();
  Frames(1);
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(group->Items().size(), 1u);
  // lock() holds the line for the length of the call, so it cannot be destroyed inside SetActive
  // when the batch lets go of it.
  weak.lock()->SetActive(false);
  Frames(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(group->Items().empty());

  // The batch going away lets its lines go too.
  auto other = Line();
  other->Initiate({0, 0, 0}, {1, 0, 0});
  weak = other;
  other.reset();
  group->Destroy();
  Frames(2);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
