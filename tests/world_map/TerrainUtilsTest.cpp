/*
 * Checks the terrain helpers: heights from grid cells, grid arithmetic, ground noise, a square
 * mesh, parenting and random ranges. Height tests first write cells through TerrainMapData and
 * then ask for the height at a point, so they depend on the fresh grid the fixture makes. The
 * noise offsets are class-wide as well and are put back to zero after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Mesh.h"
#include "support/EngineTest.h"
#include "world_map/TerrainMapData.h"
#include "world_map/TerrainUtils.h"

namespace {

class TerrainUtilsTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TerrainMapData::ReleaseData();
    TerrainMapData::SetMapMode(false, true);  // the default 1200 × 1200
  }
  void TearDown() override {
    TerrainMapData::ReleaseData();
    TerrainUtils::PerlinOffsetX = TerrainUtils::PerlinOffsetZ = 0;
    EngineTest::TearDown();
  }
  // Writes all four values that the slope height depends on, so a cell can be reused without
  // anything left from an earlier case.
  static void Slope(int x, int z, uint32_t autoData, int dir, bool high) {
    TerrainMapData::SetTerrainType(x, z, TerrainType::eSlope);
    TerrainMapData::SetAutoData(x, z, autoData);
    TerrainMapData::SetSlopeDir(x, z, dir);
    TerrainMapData::SetSlopeHighLow(x, z, high);
  }
};

TEST_F(TerrainUtilsTest, CalYByTerrainType) {
  TerrainMapData::SetTerrainType(10, 20, TerrainType::eLow);
  TerrainMapData::SetTerrainType(11, 20, TerrainType::eHigh);
  TerrainMapData::SetTerrainType(12, 20, TerrainType::eGround);
  // The fractions pick no other cell: (10.5, 20.9) belongs to cell (10, 20).
  EXPECT_FLOAT_EQ(TerrainUtils::CalY(10.5f, 20.9f), -0.62f);
  EXPECT_FLOAT_EQ(TerrainUtils::CalY(11.0f, 20.0f), 0.62f);
  EXPECT_FLOAT_EQ(TerrainUtils::CalY(12.3f, 20.3f), 0.0f);
  EXPECT_FLOAT_EQ(TerrainUtils::CalY(13.3f, 20.3f), -0.62f);  // a zero cell is low ground
}

TEST_F(TerrainUtilsTest, CalYRangeComparesTheRealCoordinate) {
  TerrainMapData::SetTerrainType(1199, 5, TerrainType::eHigh);
  EXPECT_FLOAT_EQ(TerrainUtils::CalY(1199.0f, 5.0f), 0.62f);
  // The point still falls in the raised cell 1199, but 1199.5 is past the last index, so it counts
  // as outside and is flat.
  EXPECT_FLOAT_EQ(TerrainUtils::CalY(1199.5f, 5.0f), 0.0f);
  // Cutting -0.1 to 0 would find a zero cell and give -0.62; the result 0 shows that the
  // coordinate is compared before it is cut.
  EXPECT_FLOAT_EQ(TerrainUtils::CalY(-0.1f, 5.0f), 0.0f);
  EXPECT_FLOAT_EQ(TerrainUtils::CalY(5.0f, 1199.01f), 0.0f);
  TerrainMapData::ReleaseData();
  EXPECT_FLOAT_EQ(TerrainUtils::CalY(1199.0f, 5.0f), 0.0f);  // no grid: flat
}

TEST_F(TerrainUtilsTest, SlopeHeights) {
  struct Case {
    uint32_t autoData;
    int dir;
    bool high;
    float x, z, expected;
  };
  const float lo = TerrainUtils::LowSlopeHeight, hi = TerrainUtils::HightSlopeHeight, off = TerrainUtils::HighLowOffset;
  // t is how far the point lies along the slope's direction, from 0 to 1. For direction 0 it is
  // the fraction of z, so z = 4.4 gives t = 0.4, halfway up a ramp that ends at 0.8. When high is
  // false, the whole slope is lowered by off.
  const std::vector<Case> cases = {
      // Steep (12): above t = 0.8 at the top, else the ramp from LowSlopeHeight.
      {12, 0, true, 3.5f, 4.9f, hi},
      {12, 0, false, 3.5f, 4.9f, hi - off},
      {12, 0, true, 3.5f, 4.4f, lo + (hi - lo) * 0.4f / 0.8f},
      {12, 1, true, 3.25f, 4.5f, lo + (hi - lo) * 0.75f / 0.8f},  // t = 1 - frac(x)
      {12, 2, true, 3.5f, 4.75f, lo + (hi - lo) * 0.25f / 0.8f},  // t = 1 - frac(z)
      {12, 3, true, 3.9f, 4.5f, hi},                              // t = frac(x)
      // Gentle (3): LowSlopeHeight × t.
      {3, 0, true, 3.5f, 4.5f, lo * 0.5f},
      {3, 3, false, 3.25f, 4.5f, lo * 0.25f - off},
      // Any other auto data is flat.
      {5, 0, true, 3.5f, 4.5f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoData << "/" << c.dir << "/" << c.high);
    Slope(3, 4, c.autoData, c.dir, c.high);
    EXPECT_NEAR(TerrainUtils::CalY(c.x, c.z), c.expected, 1e-5f);
  }
  EXPECT_NEAR(TerrainUtils::SlopeHeight(true, true, 0.9f), hi, 1e-6f);
  EXPECT_NEAR(TerrainUtils::SlopeHeight(false, true, 0.9f), 0.0f, 1e-6f);
}

TEST_F(TerrainUtilsTest, GridHelpers) {
  // With a margin of 2, both limits belong to the range: 2 and 1200 - 1 - 2 = 1197.
  EXPECT_TRUE(TerrainUtils::IsGridInAllRange(2.0f, 1197.0f, 2));
  EXPECT_FALSE(TerrainUtils::IsGridInAllRange(1.9f, 5.0f, 2));
  EXPECT_FALSE(TerrainUtils::IsGridInAllRange(5.0f, 1197.1f, 2));
  const engine::Vector3 p = TerrainUtils::GridToWorldPosition(3, 4, 7);
  // Half a cell is added to x and z to reach the cell's centre; the height is passed through
  // unchanged.
  EXPECT_EQ(p, engine::Vector3(3.5f, 7, 4.5f));
  EXPECT_EQ(TerrainUtils::GridXZToIndex(3, 2), 3 + 2 * 1200);
  EXPECT_EQ(TerrainUtils::GetSlopeRotation(3), -270);

  int u = 0, v = 0;
  TerrainUtils::GetUVOffset(100.0f, -60.0f, u, v);  // trunc(-20) / 5 × 5, trunc(12) → 10
  EXPECT_EQ(u, -20);
  EXPECT_EQ(v, 10);
  TerrainUtils::GetUVOffset(12.0f, 0.0f, u, v);  // trunc(-2.4) = -2 → 0
  EXPECT_EQ(u, 0);

  const std::vector<uint32_t> autos = {TerrainUtils::GetSlopeHighAutoData(0), TerrainUtils::GetSlopeHighAutoData(1),
                                       TerrainUtils::GetSlopeHighAutoData(2), TerrainUtils::GetSlopeHighAutoData(3)};
  // Opposite directions use complementary bits: 3 and 12 for directions 0 and 2, 10 and 5 for 1
  // and 3, each pair adding up to 15.
  EXPECT_EQ(autos, (std::vector<uint32_t>{3, 10, 12, 5}));

  const uint32_t* a = TerrainUtils::GetSlopeIndexByDir(1);
  EXPECT_EQ(std::vector<uint32_t>(a, a + 4), (std::vector<uint32_t>{1, 2, 3, 0}));
  // This call overwrites the array that a points to, which is why a's values were checked
  // beforehand. Callers must copy the four indices if they need them after another call. The order
  // starts at the direction and wraps round.
  const uint32_t* b = TerrainUtils::GetSlopeIndexByDir(3);
  EXPECT_EQ(a, b);  // the same shared array each call
  EXPECT_EQ(std::vector<uint32_t>(b, b + 4), (std::vector<uint32_t>{3, 0, 1, 2}));
}

TEST_F(TerrainUtilsTest, GroundNoiseFunctions) {
  for (float x : {0.0f, 13.0f, 217.0f, 900.5f}) {
    for (float z : {0.0f, 41.0f, 333.3f}) {
      const float g = TerrainUtils::GetGroundPerlinData(x, z);
      // Noise from 0 to 1 is stretched to -0.6 to 1, so the result is negative where the noise is
      // below 0.6 / 1.6 = 0.375. The cap holds the upper end at 1.
      const float expected = std::min(1.0f, engine::Mathf::PerlinNoise(x * TerrainUtils::ColorNoiseScale,
                                                                       z * TerrainUtils::ColorNoiseScale)) *
                                 1.6f -
                             0.6f;
      EXPECT_FLOAT_EQ(g, expected);
      const float alpha = TerrainUtils::GetGroundAlpha(x, z);
      // Negative noise fades down to a limit of -1 and the rest gives 0. The sign then picks the
      // ground index, and the colour stores the size without the sign.
      EXPECT_FLOAT_EQ(alpha, g < 0 ? std::max(g / TerrainUtils::Fading, -1.0f) : 0.0f);
      EXPECT_EQ(TerrainUtils::GetGroundIndex(x, z), alpha < 0 ? 1 : 0);
      EXPECT_FLOAT_EQ(TerrainUtils::GetGroundColor(x, z).a, std::fabs(alpha));
    }
  }
  const float at10 = TerrainUtils::GetGroundPerlinData(10, 7);
  TerrainUtils::PerlinOffsetX = 10;
  // The offset is added to the coordinate before sampling: x = 0 with offset 10 reads the same
  // noise as x = 10 did without it.
  EXPECT_FLOAT_EQ(TerrainUtils::GetGroundPerlinData(0, 7), at10);
}

TEST_F(TerrainUtilsTest, ValidGroundIndexOnlySetsFlags) {
  bool inBand = false, lowSide = false;
  TerrainUtils::ValidGroundIndex(-0.5f, inBand, lowSide);
  EXPECT_TRUE(inBand);
  EXPECT_TRUE(lowSide);
  TerrainUtils::ValidGroundIndex(1.0f, inBand, lowSide);  // never cleared
  EXPECT_TRUE(inBand);
  EXPECT_TRUE(lowSide);
  // The flags gather results over several calls, so a caller has to clear them before starting on
  // a new group.
  inBand = lowSide = false;
  // The value -1 is the band's open end: it is on the low side but not within the band.
  TerrainUtils::ValidGroundIndex(-1.0f, inBand, lowSide);
  EXPECT_FALSE(inBand);
  EXPECT_TRUE(lowSide);
}

TEST_F(TerrainUtilsTest, SquareMesh) {
  const auto mesh = TerrainUtils::CreateSquareMesh(4);
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->isDynamic());
  EXPECT_EQ(mesh->vertices(), (std::vector<engine::Vector3>{{-2, 0, -2}, {2, 0, -2}, {-2, 0, 2}, {2, 0, 2}}));
  // Going from corner 0 to 2 to 1 turns the face upwards: (0, 0, 4) × (4, 0, 0) = (0, 16, 0).
  // Reversing the order would flip the normals checked below.
  EXPECT_EQ(mesh->triangles(), (std::vector<int32_t>{0, 2, 1, 1, 2, 3}));
  ASSERT_EQ(mesh->normals().size(), 4u);
  for (const auto& n : mesh->normals()) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
}

TEST_F(TerrainUtilsTest, AddToParentResetsLocalPlacement) {
  engine::GameObject* parent = engine::GameObject::Create("parent");
  parent->transform()->SetPosition({5, 6, 7});
  engine::GameObject* child = engine::GameObject::Create("child");
  child->transform()->SetPosition({1, 1, 1});
  child->transform()->SetLocalScale({3, 3, 3});
  // Both objects start away from the origin and the child is scaled, so keeping the child's old
  // placement would fail the checks that follow.
  TerrainUtils::AddToParent(child, parent);
  EXPECT_EQ(child->transform()->parent(), parent->transform());
  EXPECT_EQ(child->transform()->localPosition(), engine::Vector3::zero);
  EXPECT_EQ(child->transform()->localScale(), engine::Vector3::one);
  TerrainUtils::AddToParent(nullptr, parent);  // no crash
}

TEST_F(TerrainUtilsTest, RandomRanges) {
  for (int i = 0; i < 200; ++i) {
    const float f = TerrainUtils::Random(2.0f, 5.0f);
    EXPECT_GE(f, 2.0f);
    EXPECT_LT(f, 5.0f);
    // Integer arguments select the whole-number version, whose upper bound is also left out: 3 to
    // 6 here.
    const int32_t n = TerrainUtils::Random(3, 7);
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 7);
    const int32_t m = TerrainUtils::Random(4);
    EXPECT_GE(m, 0);
    EXPECT_LT(m, 4);
    EXPECT_FALSE(TerrainUtils::RandomBool(0.0));
    EXPECT_TRUE(TerrainUtils::RandomBool(1.0));
  }
}

}  // namespace
