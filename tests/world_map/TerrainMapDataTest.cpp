/*
 * Checks a map grid whose cells pack several small fields into one 32-bit value, along with the
 * text form used to load and print it. The grid, the current mode and the update listeners are
 * class-wide state, so the fixture builds a 3-row, 4-column grid before each test and clears
 * everything after it. Setters write through to the current mode's grid, which the tests then read
 * raw to see exactly which bits moved. Later tests cover the update event, bad input and calls
 * made with no grid at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "world_map/TerrainMapData.h"
#include "world_map/TerrainUtils.h"

namespace {

// A small grid in mode false; sizes and class-wide state restored afterwards.
class TerrainMapDataTest : public ::testing::Test {
 protected:
  // The sizes must be set before SetMapMode, because a grid takes its size when it is created and
  // keeps it. The release first drops any grid left at another size.
  void SetUp() override {
    TerrainMapData::ReleaseData();
    TerrainUtils::MapRowSize = 3;
    TerrainUtils::MapColSize = 4;
    TerrainMapData::SetMapMode(false, true);
  }
  void TearDown() override {
    TerrainMapData::ReleaseData();
    // The listeners added by the tests capture local variables by reference, so they must not
    // outlive the test that added them.
    TerrainMapData::OnGridXZUpdate.clear();
    TerrainMapData::SetMapMode(false, false);
    // SetMapMode can create a grid for the mode it selects. Releasing again keeps a 3 by 4 grid
    // from surviving into tests that expect the default size.
    TerrainMapData::ReleaseData();
    TerrainUtils::MapRowSize = 1200;
    TerrainUtils::MapColSize = 1200;
  }
};

TEST_F(TerrainMapDataTest, ModesKeepTheirOwnGrids) {
  TerrainMapData* falseGrid = TerrainMapData::Data();
  ASSERT_NE(falseGrid, nullptr);
  EXPECT_EQ(falseGrid->rows(), 3);
  EXPECT_EQ(falseGrid->cols(), 4);
  TerrainMapData::SetBlockType(1, 1, 2);

  TerrainMapData::SetMapMode(true, false);
  TerrainMapData* trueGrid = TerrainMapData::Data();
  ASSERT_NE(trueGrid, nullptr);
  EXPECT_NE(trueGrid, falseGrid);
  // The 2 written at (1, 1) under mode false must not show here, since each mode has a grid of its
  // own.
  EXPECT_EQ(TerrainMapData::GetBlockType(1, 1), 0);

  TerrainMapData::SetMapMode(false, false);
  EXPECT_EQ(TerrainMapData::Data(), falseGrid);
  EXPECT_EQ(TerrainMapData::GetBlockType(1, 1), 2);
  TerrainMapData::SetMapMode(false, true);  // reset: a fresh grid
  EXPECT_EQ(TerrainMapData::GetBlockType(1, 1), 0);

  // Later size changes do not resize an existing grid.
  TerrainUtils::MapColSize = 9;
  EXPECT_EQ(TerrainMapData::Data()->cols(), 4);

  TerrainMapData::ReleaseData();
  EXPECT_EQ(TerrainMapData::Data(), nullptr);
  EXPECT_FALSE(TerrainMapData::MapMode());
}

TEST_F(TerrainMapDataTest, EachFieldChangesOnlyItsBits) {
  struct Field {
    const char* name;
    uint32_t value;
    uint32_t bits;  // where the value lands
    void (*set)(uint32_t);
    uint32_t (*get)();
  };
  // The fields adjoin without gaps from bit 0 to bit 30: 2 + 1 + 2 + 2 + 4 + 2 + 1 + 2 + 4 + 1 + 2
  // + 8 = 31 bits. Each value is its field's maximum, so a field that is too narrow or misplaced
  // shows up. The lambdas capture nothing, which lets them convert to plain function pointers.
  const std::vector<Field> fields = {
      {"block", 3, 3u << 0, [](uint32_t v) { TerrainMapData::SetBlockType(2, 1, int(v)); },
       [] { return uint32_t(TerrainMapData::GetBlockType(2, 1)); }},
      {"hollow", 1, 1u << 2, [](uint32_t v) { TerrainMapData::SetBlockHollow(2, 1, v != 0); },
       [] { return uint32_t(TerrainMapData::IsBlockHollow(2, 1)); }},
      {"theme", 3, 3u << 3, [](uint32_t v) { TerrainMapData::SetTheme(2, 1, int(v)); },
       [] { return uint32_t(TerrainMapData::GetTheme(2, 1)); }},
      {"terrain", 3, 3u << 5, [](uint32_t v) { TerrainMapData::SetTerrainType(2, 1, TerrainType(v)); },
       [] { return uint32_t(TerrainMapData::GetTerrainType(2, 1)); }},
      {"auto", 15, 15u << 7, [](uint32_t v) { TerrainMapData::SetAutoData(2, 1, v); },
       [] { return TerrainMapData::GetAutoData(2, 1); }},
      {"slopeDir", 3, 3u << 11, [](uint32_t v) { TerrainMapData::SetSlopeDir(2, 1, int(v)); },
       [] { return uint32_t(TerrainMapData::GetSlopeDir(2, 1)); }},
      {"slopeHigh", 1, 1u << 13, [](uint32_t v) { TerrainMapData::SetSlopeHighLow(2, 1, v != 0); },
       [] { return uint32_t(TerrainMapData::GetSlopeHighLow(2, 1)); }},
      {"low", 3, 3u << 14, [](uint32_t v) { TerrainMapData::SetLowType(2, 1, int(v)); },
       [] { return uint32_t(TerrainMapData::GetLowType(2, 1)); }},
      {"side", 15, 15u << 16, [](uint32_t v) { TerrainMapData::SetHighLowSideType(2, 1, int(v)); },
       [] { return uint32_t(TerrainMapData::GetHighLowSideType(2, 1)); }},
      {"decoState", 1, 1u << 20, [](uint32_t v) { TerrainMapData::SetDecorateState(2, 1, int(v)); },
       [] { return uint32_t(TerrainMapData::GetDecorateState(2, 1)); }},
      {"decoType", 3, 3u << 21, [](uint32_t v) { TerrainMapData::SetDecorateType(2, 1, int(v)); },
       [] { return uint32_t(TerrainMapData::GetDecorateType(2, 1)); }},
      {"decoId", 255, 255u << 23, [](uint32_t v) { TerrainMapData::SetDecorateID(2, 1, int(v)); },
       [] { return uint32_t(TerrainMapData::GetDecorateID(2, 1)); }},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    TerrainMapData& grid = *TerrainMapData::Data();
    // Starting from zero, the raw cell must equal the field's bits exactly, so a setter that
    // spills into a neighbouring field fails.
    grid.Set(2, 1, 0);
    f.set(f.value);
    EXPECT_EQ(grid.Get(2, 1), f.bits);
    EXPECT_EQ(f.get(), f.value);
    // Every other bit set: the setter clears only its own field.
    grid.Set(2, 1, ~f.bits & 0x7fffffffu);
    // For "hollow" the field is 4, so the cell starts as 0x7ffffffb and must still be that after
    // writing 0. Bit 31 belongs to no field and is left out.
    f.set(0);
    EXPECT_EQ(grid.Get(2, 1), ~f.bits & 0x7fffffffu);
    EXPECT_EQ(grid.Get(1, 1), 0u);  // the neighbour is untouched
  }
}

TEST_F(TerrainMapDataTest, CellOverloadsDecodeRawValues) {
  // Gives nearly every field a different non-zero value, so that a getter with a wrong shift or
  // mask is likely to return a visibly wrong number.
  const uint32_t cell = (2u << 0) | (1u << 3) | (3u << 5) | (12u << 7) | (2u << 11) | (1u << 13) | (1u << 14) |
                        (5u << 16) | (1u << 20) | (2u << 21) | (0x4Bu << 23);
  EXPECT_EQ(TerrainMapData::GetBlockType(cell), 2);
  EXPECT_EQ(TerrainMapData::GetTheme(cell), 1);
  EXPECT_EQ(TerrainMapData::GetTerrainType(cell), TerrainType::eSlope);
  EXPECT_EQ(TerrainMapData::GetAutoData(cell), 12u);
  EXPECT_EQ(TerrainMapData::GetSlopeDir(cell), 2);
  EXPECT_TRUE(TerrainMapData::GetSlopeHighLow(cell));
  EXPECT_EQ(TerrainMapData::GetLowType(cell), 1);
  EXPECT_EQ(TerrainMapData::GetHighLowSideType(cell), 5);
  EXPECT_EQ(TerrainMapData::GetDecorateState(cell), 1);
  EXPECT_EQ(TerrainMapData::GetDecorateType(cell), 2);
  EXPECT_EQ(TerrainMapData::GetDecorateID(cell), 0x4B);
  EXPECT_TRUE(TerrainMapData::HasDecorate(cell));
  // The decoration's state and type bits are still set here; with the id gone they do not count as
  // a decoration.
  EXPECT_FALSE(TerrainMapData::HasDecorate(cell & ~TerrainMapData::DecorateIDBit.mask));
}

TEST_F(TerrainMapDataTest, BitDescriptorsCombine) {
  const TerrainBit both = TerrainMapData::DecorateOffsetXBit | TerrainMapData::DecorateOffsetZBit;
  // The two 4-bit offsets lie side by side, x in bits 23 to 26 and z in bits 27 to 30. Joined,
  // they take the lower shift and cover the same 8 bits as the decoration id.
  EXPECT_EQ(both.shift, 23);
  EXPECT_EQ(both.mask, 0xFFu << 23);
  EXPECT_EQ(both.clear, ~(0xFFu << 23));
  EXPECT_EQ(TerrainMapData::DecorateBit.mask, 0x7FFu << 20);
  // The value is not masked by Set.
  uint32_t cell = 0;
  // Block type has two bits, so 7 runs over into bit 2, the hollow flag. Callers must keep values
  // within the field's range.
  TerrainMapData::BlockTypeBit.Set(cell, 7);
  EXPECT_EQ(cell, 7u);
}

TEST_F(TerrainMapDataTest, DecorationIdOffsetsAndRoot) {
  // The id and the offsets share the same bits: 0x52 reads back as x = 2 from the low four bits
  // and z = 5 from the high four.
  TerrainMapData::SetDecorateID(3, 2, 0x52);
  int ox = -1, oz = -1;
  TerrainMapData::GetDecorateOffsetXZ(3, 2, ox, oz);
  EXPECT_EQ(ox, 0x52 & 15);
  EXPECT_EQ(oz, 0x52 >> 4);
  TerrainMapData::SetDecorateOffsetXZ(3, 2, 1, 2);
  EXPECT_EQ(TerrainMapData::GetDecorateID(3, 2), 1 | (2 << 4));
  int rx = -1, rz = -1;
  // The root is the cell minus its stored offset: (3 - 1, 2 - 2) = (2, 0).
  TerrainMapData::GetDecorateRootXZ(3, 2, rx, rz);
  EXPECT_EQ(rx, 2);
  EXPECT_EQ(rz, 0);

  // RemoveDecorate clears bits 20 to 30 and keeps 0 to 19.
  TerrainMapData::Data()->Set(3, 2, 0x7FFFFFFFu);
  TerrainMapData::RemoveDecorate(3, 2);
  EXPECT_EQ(TerrainMapData::Data()->Get(3, 2), 0xFFFFFu);
  EXPECT_FALSE(TerrainMapData::HasDecorate(3, 2));
}

TEST_F(TerrainMapDataTest, UpdateEventFollowsLowTypeAndTerrainTypeOnly) {
  std::vector<std::pair<int, int>> seen;
  TerrainMapData::OnGridXZUpdate.push_back([&](int x, int z) { seen.emplace_back(x, z); });
  TerrainMapData::SetLowType(1, 2, 2);
  TerrainMapData::SetTerrainType(3, 0, TerrainType::eHigh);
  TerrainMapData::SetAutoData(0, 0, 3);
  TerrainMapData::SetBlockType(0, 0, 1);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 2}, {3, 0}}));
  EXPECT_EQ(TerrainMapData::GetLowType(1, 2), 2);  // the value is in place when the event fires
}

TEST_F(TerrainMapDataTest, MapDataRoundTripsInHex) {
  EXPECT_EQ(TerrainMapData::GetMapData(2), "0,0,0,0");
  // The width 3 wraps the items into rows, so item 3 (ABC) goes to x = 3 % 3 = 0, z = 3 / 3 = 1.
  // Spaces around an item and upper-case digits are accepted.
  TerrainMapData::LoadMapData(" 1f, a ,0,ABC,7fffffff", 3, 99);
  EXPECT_EQ(TerrainMapData::Data()->Get(0, 0), 0x1fu);
  EXPECT_EQ(TerrainMapData::Data()->Get(1, 0), 0xau);
  EXPECT_EQ(TerrainMapData::Data()->Get(2, 0), 0u);
  EXPECT_EQ(TerrainMapData::Data()->Get(0, 1), 0xabcu);
  EXPECT_EQ(TerrainMapData::Data()->Get(1, 1), 0x7fffffffu);
  // Prints the 2 by 2 corner row by row, in lower case and without spaces, so the item at (2, 0)
  // is not included.
  EXPECT_EQ(TerrainMapData::GetMapData(2), "1f,a,abc,7fffffff");
  EXPECT_EQ(TerrainMapData::GetMapData(1), "1f");
}

TEST_F(TerrainMapDataTest, LoadMapDataRefusesBadInput) {
  // Reading stops at the item that is not hex, so the 6 after it is never stored.
  TerrainMapData::LoadMapData("5,zz,6", 3, 0);
  EXPECT_EQ(TerrainMapData::Data()->Get(0, 0), 5u);  // items before the bad one are in
  EXPECT_EQ(TerrainMapData::Data()->Get(2, 0), 0u);
  TerrainMapData::LoadMapData("9", 0, 0);  // no width: nothing happens (no division by zero)
  EXPECT_EQ(TerrainMapData::Data()->Get(0, 0), 5u);
  // Items past the grid are dropped instead of written out of bounds.
  TerrainMapData::LoadMapData("1,2,3,4,5,6,7,8,9,a,b,c,d,e,f", 4, 0);
  // Item 11 (c) lands in the last cell, x = 11 % 4 = 3, z = 11 / 4 = 2. Items d, e and f would
  // fall in row 3, which the grid does not have.
  EXPECT_EQ(TerrainMapData::Data()->Get(3, 2), 0xcu);
}

TEST_F(TerrainMapDataTest, LogicMapDescAndClearMap) {
  TerrainMapData::SetBlockType(1, 0, 2);
  TerrainMapData::SetBlockType(3, 2, 1);
  // One line per z with x running along it, and a line break after the last row too.
  EXPECT_EQ(TerrainMapData::LogicMapDesc(), "0,2,0,0\n0,0,0,0\n0,0,0,1\n");

  int events = 0;
  TerrainMapData::OnGridXZUpdate.push_back([&](int, int) { ++events; });
  TerrainMapData::ClearMap();
  // One event per cell: 3 rows × 4 columns.
  EXPECT_EQ(events, 12);
  for (int z = 0; z < 3; ++z)
    for (int x = 0; x < 4; ++x) {
      // Clearing is not the same as zeroing: a cleared cell is ground with all four auto bits set.
      EXPECT_EQ(TerrainMapData::GetTerrainType(x, z), TerrainType::eGround);
      EXPECT_EQ(TerrainMapData::GetAutoData(x, z), 15u);
      EXPECT_EQ(TerrainMapData::GetBlockType(x, z), 0);
    }
}

TEST_F(TerrainMapDataTest, WithoutAGridReadsAreFlatGround) {
  TerrainMapData::ReleaseData();
  // These defaults match a cell after ClearMap, so callers see the same flat ground with or
  // without a grid.
  EXPECT_EQ(TerrainMapData::GetTerrainType(5, 5), TerrainType::eGround);
  EXPECT_EQ(TerrainMapData::GetAutoData(5, 5), 15u);
  EXPECT_EQ(TerrainMapData::GetBlockType(5, 5), 0);
  TerrainMapData::SetBlockType(5, 5, 1);  // dropped, no crash
  EXPECT_EQ(TerrainMapData::GetMapData(2), "");
}

}  // namespace
