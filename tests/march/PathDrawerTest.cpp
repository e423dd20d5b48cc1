/*
 * Checks how a route becomes points on a LineRenderer: Path turns cells into lines and poses,
 * PathDrawer picks or clips them against the view square held by UpdateManager, and MapPathUtil
 * caches routes and makes drawers from a template. Spies show one clipped line, own routes an
 * index range of poses, and other armies a line bent at the troop position. Redraws come from
 * ticks, and eight test frames make up one tick, so most checks set the view, run eight frames and
 * then read the renderer. The UpdateManager view is shared by the drawers, so changing it affects
 * all that are alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MainCameraFixture.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/Resources.h"
#include "engine/render/LineRenderer.h"
#include "march/MapPathUtil.h"
#include "march/MarchBindings.h"
#include "march/MarchSimulator/PathDrawer.h"
#include "march/MarchSimulator/PathLineMethod.h"
#include "march/UpdateManager.h"
#include "resources/BundleManager.h"

using engine::LineRenderer;
using engine::Vector3;
using MarchSimulator::Path;
using MarchSimulator::PathDrawer;
using MarchSimulator::PathLineDirect;
using MarchSimulator::PathLineMethod;
using MarchSimulator::UpdateManager;

namespace {

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class PathDrawerTest : public marchtest::MainCameraTest {
 protected:
  // Sets the square from (minX, minZ) to (minX + size, minZ + size). Nothing is read from the
  // renderer until a tick or a SetData has drawn with it.
  static void View(int minX, int minZ, int size) {
    UpdateManager* m = UpdateManager::Instance();
    m->SetMinX(minX);
    m->SetMinZ(minZ);
    m->SetSize(size);
  }
  // Cells are x, z pairs and points lie at cell centres, so cell (-6, 4) becomes (-5.5, 4.5). The
  // fixed ID 7 does no harm here, because these routes bypass the MapPathUtil cache.
  static std::shared_ptr<Path> Route(std::vector<int> cells, bool self, bool spy) {
    auto path = std::make_shared<Path>();
    path->SetData(7, cells, self, spy);
    return path;
  }
  // The renderer is added first, so it is there when SetData draws. Passing the same path to two
  // drawers makes them share its lines.
  static PathDrawer* NewDrawer(std::shared_ptr<Path> path) {
    engine::GameObject* go = engine::GameObject::Create("Path_7");
    go->AddComponent<LineRenderer>();
    auto* drawer = go->AddComponent<PathDrawer>();
    drawer->SetData(std::move(path));
    return drawer;
  }
  static std::vector<Vector3> Shown(PathDrawer* d) { return d->pathRenderer()->GetPositions(); }
};

TEST_F(PathDrawerTest, SpyLineIsClippedToTheViewSquareAndHiddenOutsideIt) {
  // The view has to be set before the drawer is made: the checks below read the line without
  // running a frame, so SetData itself draws it.
  View(0, 0, 10);
  PathDrawer* d = NewDrawer(Route({-6, 4, 14, 4}, false, true));  // (-5.5, 4.5) to (14.5, 4.5)
  ASSERT_EQ(Shown(d).size(), 2u);
  ExpectNear(Shown(d)[0], {0, 0, 4.5f});
  ExpectNear(Shown(d)[1], {10, 0, 4.5f});
  EXPECT_TRUE(d->IsVisible());
  EXPECT_FLOAT_EQ(d->width(), PathDrawer::OtherWidth);
  EXPECT_EQ(d->pathRenderer()->numCornerVertices(), 3);

  View(0, 20, 10);
  Frames(8);  // a spy redraws on every tick
  EXPECT_TRUE(Shown(d).empty());
  EXPECT_FALSE(d->IsVisible());
  // Nobody called SetActive here: Active() also turns false while the line has nothing in view,
  // and comes back with it.
  EXPECT_FALSE(d->Active());
  View(0, 0, 10);
  Frames(7);  // the view changed at the last tick: the next one comes 0.125 s later
  EXPECT_TRUE(Shown(d).empty());
  Frames(1);
  EXPECT_EQ(Shown(d).size(), 2u);
  EXPECT_TRUE(d->Active());
}

TEST_F(PathDrawerTest, OwnRouteShowsOneUnbrokenRangeFromTheFirstToTheLastLineInView) {
  // Runs E 10, N 10, W 10: lines along z = 0.5, x = 10.5 and z = 10.5.
  auto path = Route({0, 0, 10, 0, 10, 10, 0, 10}, true, false);
  // One line per straight run. The lines share one pose list, AllPoses, and each holds its start
  // and end index in it.
  ASSERT_EQ(path->Lines.size(), 3u);
  PathDrawer* d = NewDrawer(path);
  EXPECT_FLOAT_EQ(d->width(), PathDrawer::OwnWidth);
  EXPECT_EQ(d->pathRenderer()->widthMultiplier(), PathDrawer::OwnWidth);

  View(9, 4, 4);  // circle around (11, 6), radius 2: the middle line only
  // The middle line is 0.5 from the centre (11, 6), the first 5.5 and the third 4.5, against a
  // radius of 2.
  Frames(8);
  EXPECT_EQ(d->sIndex(), path->Lines[1]->StartIndex());
  EXPECT_EQ(d->eIndex(), path->Lines[1]->EndIndex());
  const std::vector<Vector3> shown = Shown(d);
  // eIndex is exclusive, so the number of points shown is eIndex - sIndex.
  ASSERT_EQ(static_cast<int>(shown.size()), d->eIndex() - d->sIndex());
  for (size_t k = 0; k < shown.size(); ++k) ExpectNear(shown[k], path->AllPoses[d->sIndex() + k]);

  View(-5, 0, 12);  // around (1, 6), radius 6: the first and third lines, not the second
  // From (1, 6) the first line is 5.5 away and the third 4.5, both within 6, but the second is 9.5
  // away. Its poses are shown all the same, since a gap would need a second renderer; the range
  // runs from the start of the first visible line to the end of the last.
  Frames(8);
  EXPECT_FALSE(PathLineMethod::IsInScreen(*path->Lines[1]));
  EXPECT_EQ(d->sIndex(), 0);
  EXPECT_EQ(d->eIndex(), static_cast<int>(path->AllPoses.size()));
  EXPECT_EQ(Shown(d).size(), path->AllPoses.size());

  View(100, 100, 4);
  Frames(8);
  EXPECT_FALSE(d->IsVisible());
  // -1 marks that no range is shown; 0 would be a valid start.
  EXPECT_EQ(d->sIndex(), -1);
}

TEST_F(PathDrawerTest, OtherArmyRouteBendsAtTheTroopOnceItIsKnown) {
  View(0, 0, 10);
  auto path = Route({0, 0, 9, 9}, false, false);  // (0.5, 0.5) to (9.5, 9.5)
  PathDrawer* d = NewDrawer(path);
  Frames(8);
  // The route lies fully in view, but without a troop position this kind of route shows nothing.
  EXPECT_TRUE(Shown(d).empty());

  d->SetDLineStart(5, 0, 2);
  PathDrawer* twin = NewDrawer(path);  // a second drawer of the same cached route sees the moved troop
  // Read before another frame runs: the troop position has moved the end of the first line in the
  // shared path itself, not in a copy held by the drawer.
  auto* first = dynamic_cast<PathLineDirect*>(path->Lines[0].get());
  EXPECT_FLOAT_EQ(first->ToX(), 5);
  Frames(8);
  // Start, troop, end: the bend is one shared point, not two.
  ASSERT_EQ(Shown(d).size(), 3u);
  ExpectNear(Shown(d)[0], {0.5f, 0, 0.5f});
  ExpectNear(Shown(d)[1], {5, 0, 2});
  ExpectNear(Shown(d)[2], {9.5f, 0, 9.5f});
  EXPECT_TRUE(Shown(twin).empty());  // it has no troop position of its own

  // Only the second half in view: its two clipped points.
  View(5, 5, 10);
  Frames(8);
  // The first half ends at z = 2, below the square. The second, from (5, 2) to (9.5, 9.5), enters
  // at z = 5, which is 3 / 7.5 = 0.4 of its way, so the first point is (6.8, 0, 5); the end lies
  // inside.
  ASSERT_EQ(Shown(d).size(), 2u);
  ExpectNear(Shown(d)[1], {9.5f, 0, 9.5f});

  // A troop right above the start (same x and z, another height): the start keeps its height, no NaN.
  View(0, 0, 10);
  d->SetDLineStart(0.5f, 1, 0.5f);
  Frames(8);
  // The first half has no length on the ground now, so a height interpolated by ground distance
  // would divide zero by zero.
  ASSERT_EQ(Shown(d).size(), 3u);
  ExpectNear(Shown(d)[0], {0.5f, 0, 0.5f});
  ExpectNear(Shown(d)[1], {0.5f, 1, 0.5f});
  ExpectNear(Shown(d)[2], {9.5f, 0, 9.5f});
  // And right above the end.
  d->SetDLineStart(9.5f, 2, 9.5f);
  Frames(8);
  // Here the second half is the one without ground length; the end keeps height 0 although the
  // troop is at 2.
  ASSERT_EQ(Shown(d).size(), 3u);
  ExpectNear(Shown(d)[0], {0.5f, 0, 0.5f});
  ExpectNear(Shown(d)[2], {9.5f, 0, 9.5f});

  // Own routes and spies ignore a troop position.
  auto own = Route({0, 0, 9, 9}, true, false);
  NewDrawer(own)->SetDLineStart(1, 1, 1);
  // The line still ends where the route put it, not at the troop's x of 1.
  EXPECT_FLOAT_EQ(own->Lines[0]->ToX(), 8.5f);
}

TEST_F(PathDrawerTest, ColourSpeedAndActive) {
  View(0, 0, 10);
  PathDrawer* d = NewDrawer(Route({-6, 4, 14, 4}, false, true));
  LineRenderer* r = d->pathRenderer();
  engine::MaterialPropertyBlock block;
  r->GetPropertyBlock(block);
  // The shader gets the inverse of the width, and the speed scaled by -8: setting 2 gives -16.
  EXPECT_FLOAT_EQ(block.GetFloat("_XFactor"), 1.0f / PathDrawer::OtherWidth);
  EXPECT_FLOAT_EQ(block.GetFloat("_Speed"), -8);
  d->SetSpeed(2);
  r->GetPropertyBlock(block);
  EXPECT_FLOAT_EQ(block.GetFloat("_Speed"), -16);

  // Changed behind the drawer's back, so that a write by the drawer would show. SetColor compares
  // with the colour the drawer remembers, not with the renderer's.
  r->SetStartColor(engine::Color::black);
  d->SetColor(engine::Color::white);  // the colour it has: the renderer is left alone
  EXPECT_EQ(r->startColor(), engine::Color::black);
  d->SetColor(engine::Color::red);
  EXPECT_EQ(r->startColor(), engine::Color::red);
  EXPECT_EQ(r->endColor(), engine::Color::red);
  EXPECT_EQ(d->Color(), engine::Color::red);

  // Inactive: the line stays as last drawn.
  d->SetActive(false);
  EXPECT_FALSE(d->Active());
  View(0, 2, 10);
  Frames(8);
  ExpectNear(Shown(d)[0], {0, 0, 4.5f});
  ExpectNear(Shown(d)[1], {10, 0, 4.5f});
  View(0, 20, 10);
  Frames(8);
  // The square now starts at z = 20 and the line is at z = 4.5, so a redraw would have emptied it.
  // The two points show that ticks pass an inactive drawer by.
  EXPECT_EQ(Shown(d).size(), 2u);
  d->SetActive(true);
  // Activating lets the next tick catch up with the view that was set in the meantime.
  Frames(8);
  EXPECT_TRUE(Shown(d).empty());
}

TEST_F(PathDrawerTest, DestroyedDrawersLeaveBothTickerEvents) {
  PathDrawer* own = NewDrawer(Route({0, 0, 0, 5}, true, false));
  PathDrawer* other = NewDrawer(Route({0, 0, 0, 5}, false, false));
  UpdateManager* m = UpdateManager::Instance();
  // Two drawers, but one handler on each event: an own route and another army's route do not
  // listen to the same one.
  EXPECT_EQ(m->OnDrawerUpdate.size(), 1u);
  EXPECT_EQ(m->OnForceUpdate.size(), 1u);
  own->SetData(own->path());  // registered once however often
  EXPECT_EQ(m->OnDrawerUpdate.size(), 1u);
  own->DestroySelf();
  other->DestroySelf();
  // A handler left behind would be called on a dead drawer at a later tick, so both events must be
  // empty once the frame has passed.
  Frames(1);
  EXPECT_TRUE(m->OnDrawerUpdate.empty());
  EXPECT_TRUE(m->OnForceUpdate.empty());
}

// The last argument is the squared radius. At (5, 2) the squared distance to the line is 4, so
// 4.01 hits and 3.99 misses; beyond an end the distance to that end counts, as at (-1, 0) with 1.
// A zero radius hits a point inside the line but not its two ends.
TEST(PathLineMethodTest, InScreenAgainstTheViewCircle) {
  MarchSimulator::PathLine line(0, 0, 10, 0, 0, 2);
  struct Case {
    float cx, cz, r2;
    bool in;
  };
  for (const Case& c : {Case{5, 0, 0, true}, Case{0, 0, 0, false}, Case{10, 0, 0, false}, Case{5, 1, 0, false},
                        Case{5, 2, 4.01f, true}, Case{5, 2, 3.99f, false}, Case{-1, 0, 1.01f, true},
                        Case{-2, 0, 1.01f, false}, Case{11, 0, 1.01f, true}, Case{12, 0, 3.0f, false}}) {
    EXPECT_EQ(PathLineMethod::IsInCircle(line, c.cx, c.cz, c.r2), c.in) << c.cx << "," << c.cz << " r2 " << c.r2;
  }
}

TEST(PathLineMethodTest, CrossPosClipsSlantedAndSlopedLines) {
  std::array<Vector3, 2> p;
  PathLineDirect diagonal(-5, -5, 15, 15, 0, 2);
  // The arguments after the line are the square's minX, minZ and size. The points come back in the
  // line's own direction, so the line running towards -x below yields x = 10 before x = 0.
  ASSERT_TRUE(PathLineMethod::GetCrossPos(diagonal, 0, 0, 10, p));
  ExpectNear(p[0], {0, 0, 0});
  ExpectNear(p[1], {10, 0, 10});
  PathLineDirect back(15, 5, -5, 5, 0, 2);
  ASSERT_TRUE(PathLineMethod::GetCrossPos(back, 0, 0, 10, p));
  ExpectNear(p[0], {10, 0, 5});
  ExpectNear(p[1], {0, 0, 5});
  PathLineDirect outside(20, 0, 30, 10, 0, 2);
  EXPECT_FALSE(PathLineMethod::GetCrossPos(outside, 0, 0, 10, p));
  PathLineDirect falling(2, 20, 8, -10, 0, 2);  // KX < 0
  // The slope is -30 / 6 = -5: z = 10 is reached at x = 2 + 10 / 5 = 4 and z = 0 at x = 6, so both
  // cuts are on the horizontal edges.
  ASSERT_TRUE(PathLineMethod::GetCrossPos(falling, 0, 0, 10, p));
  ExpectNear(p[0], {4, 0, 10});
  ExpectNear(p[1], {6, 0, 0});
  // Heights are interpolated along the line when its ends differ.
  PathLineDirect sloped(0, 0, 0, 10, 0, 2);
  sloped.SetTo(0, 2, 10);
  sloped.CompareY();
  // The square starts at z = 5, halfway along, hence height 1; the end at z = 10 lies inside and
  // keeps its 2.
  ASSERT_TRUE(PathLineMethod::GetCrossPos(sloped, -5, 5, 10, p));
  ExpectNear(p[0], {0, 1, 5});
  ExpectNear(p[1], {0, 2, 10});
}

class MapPathUtilTest : public PathDrawerTest {
 protected:
  void SetUp() override {
    PathDrawerTest::SetUp();
    // The template names PathDrawer by a string, so the component types are registered before a
    // test instantiates it.
    RegisterMarchComponents();
    MapPathUtil::ResetForTests();
    BundleManager::Instance().ResetForTests();
  }
  void TearDown() override {
    // Routes and bundles are kept in static state. Without this, the template of one test would
    // still be found by the test that expects none.
    MapPathUtil::ResetForTests();
    engine::Resources::ClearBuiltinBundles();
    for (const auto& bundle : engine::AssetBundle::GetAllLoadedAssetBundles()) bundle->Unload(false);
    PathDrawerTest::TearDown();
  }
  static void ProvideTemplate() {
    engine::Resources::AddBuiltinBundle(engine::AssetBundle::LoadFromMemory(vtest::BuildBundle(
        {{"PathLine.prefab", "template", vtest::Bytes(R"({"objects": [{"name": "PathLine", "components": [
             {"type": "LineRenderer"}, {"type": "MarchSimulator.PathDrawer"}]}]})")}})));
  }
};

TEST_F(MapPathUtilTest, DrawMakesANamedDrawerPerCallOnOneCachedRoute) {
  ProvideTemplate();
  const std::vector<int> cells{0, 0, 3, 0, 3, 2};
  const std::vector<int> extras{1, 2};
  PathDrawer* a = MapPathUtil::Draw(cells, extras, true, false);
  PathDrawer* b = MapPathUtil::Draw(cells, extras, true, false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // The drawers differ but hold the same Path object, so equal input costs one route build.
  EXPECT_EQ(a->path(), b->path());
  const uint64_t id = MapPathUtil::RouteId(cells, extras, true, false);
  EXPECT_EQ(a->gameObject()->name(), "Path_" + std::to_string(id));
  EXPECT_EQ(b->gameObject()->name(), a->gameObject()->name());
  EXPECT_EQ(a->transform()->parent(), MapPathUtil::PathsRoot()->transform());
  EXPECT_EQ(MapPathUtil::PathsRoot()->name(), "Paths");
  EXPECT_EQ(MapPathUtil::Paths().size(), 1u);

  // Routes whose IDs collide keep the name but each gets its own geometry.
  const std::vector<int> first{0, 4096, 9, 9};
  const std::vector<int> second{1, 0, 9, 9};
  // The rest of the test means something only while these two inputs share an ID, so a change to
  // the ID formula must stop it here.
  ASSERT_EQ(MapPathUtil::RouteId(first, extras, false, false), MapPathUtil::RouteId(second, extras, false, false));
  PathDrawer* c = MapPathUtil::Draw(first, extras, false, false);
  PathDrawer* d = MapPathUtil::Draw(second, extras, false, false);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(c->path(), d->path());
  EXPECT_EQ(c->gameObject()->name(), d->gameObject()->name());
  EXPECT_FLOAT_EQ(c->path()->StartPos.x, 0.5f);
  EXPECT_FLOAT_EQ(c->path()->StartPos.z, 4096.5f);
  EXPECT_FLOAT_EQ(d->path()->StartPos.x, 1.5f);
  EXPECT_FLOAT_EQ(d->path()->StartPos.z, 0.5f);
  // The lookup compares the cells as well as the ID, and finds the right one of the two colliding
  // entries.
  EXPECT_EQ(MapPathUtil::Draw(first, extras, false, false)->path(), c->path()) << "a hit on the same cells";
  EXPECT_EQ(MapPathUtil::Paths().size(), 3u);

  // Destroying a drawer keeps the route.
  a->DestroySelf();
  Frames(1);
  EXPECT_EQ(MapPathUtil::Paths().size(), 3u);
}

TEST_F(MapPathUtilTest, DrawAnswersNoneForShortInputOrWithoutTemplate) {
  // Without the template the route is still built and cached, but no object is made.
  EXPECT_EQ(MapPathUtil::Draw(std::vector<int>{0, 0, 3, 0}, std::vector<int>{1, 2}, true, false), nullptr);
  // The root object is not made until there is a template to put under it.
  EXPECT_EQ(engine::GameObject::Find("Paths"), nullptr);
  EXPECT_EQ(MapPathUtil::Paths().size(), 1u);
  // Drops the route cached above, so that the empty cache below proves short input is refused
  // before anything is stored.
  MapPathUtil::ResetForTests();
  ProvideTemplate();
  EXPECT_EQ(MapPathUtil::Draw(std::vector<int>{0, 0, 3}, std::vector<int>{1, 2}, true, false), nullptr);
  EXPECT_EQ(MapPathUtil::Draw(std::vector<int>{0, 0, 3, 0}, std::vector<int>{1}, true, false), nullptr);
  EXPECT_TRUE(MapPathUtil::Paths().empty());
  // The same cells failed earlier for want of a template; that failure is not remembered.
  EXPECT_NE(MapPathUtil::Draw(std::vector<int>{0, 0, 3, 0}, std::vector<int>{1, 2}, true, false), nullptr);
}

}  // namespace
