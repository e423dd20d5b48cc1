/*
 * Feeds small JSON texts to the decoration, layout and spawn table readers and checks what their
 * accessors return. Positions, angles and scales come as thousandths and wave times as hundredths,
 * which the accessors turn into floats. A lookup that finds nothing answers null. A number outside
 * the signed 32-bit range is dropped: a single field then keeps its default, while a list loses
 * that element.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "tower_defence/TDDecorateFullMap.h"
#include "tower_defence/TDSpawnDatas.h"

using nlohmann::json;

namespace {

TEST(TDLayoutTest, DecorationsReadThousandthsInTheirFieldOrder) {
  const TDDecorate d = TDDecorate::FromJson(json::parse(R"({"_posX": 1500, "_posZ": 250, "_posY": 0,
      "_angleY": -45500, "_decoName": "deco_tree"})"));
  EXPECT_FLOAT_EQ(d.PosX(), 1.5f);
  EXPECT_FLOAT_EQ(d.PosY(), 0);
  EXPECT_FLOAT_EQ(d.PosZ(), 0.25f);
  EXPECT_FLOAT_EQ(d.AngleY(), -45.5f);
  EXPECT_EQ(d.Name(), "deco_tree");
  // A new record: scale one.
  const TDDecorate fresh = TDDecorate::FromJson(json::object());
  EXPECT_FLOAT_EQ(fresh.ScaleX(), 1);
  EXPECT_FLOAT_EQ(fresh.ScaleY(), 1);
  EXPECT_FLOAT_EQ(fresh.ScaleZ(), 1);
  // Fields of the wrong kind or out of 32-bit range keep the default.
  const TDDecorate bad = TDDecorate::FromJson(json::parse(R"({"_posX": "1", "_scaleX": 1e12, "_posZ": 4294967296})"));
  EXPECT_EQ(bad._posX, 0);
  // 1e12 is far past the 32-bit range, so the raw default of 1000 stays, which ScaleX() reports as
  // 1.
  EXPECT_EQ(bad._scaleX, 1000);
  EXPECT_EQ(bad._posZ, 0);
  // An unsigned 64-bit number must not wrap into range either.
  const TDDecorate huge = TDDecorate::FromJson(json::parse(R"({"_posX": 18446744073709551615})"));
  // The input is 2^64 - 1, which would become -1 as a signed 64-bit number and then pass a 32-bit
  // range check.
  EXPECT_EQ(huge._posX, 0);
}

TEST(TDLayoutTest, LayoutsAreFoundByExactNameAndIndex) {
  auto full = TDDecorateFullMap::FromJson(json::parse(R"({"_datas": [
      {"_name": "level1", "_mapSizeX": 10, "_mapSizeZ": 6, "_cameraX": 4.5, "_theme": 2,
       "_data": [{"_decoName": "a"}, {"_decoName": "b"}], "_paths": [{"_index": 3, "_points": [{"_posX": 1000}]}]},
      {"_name": "level1", "_mapSizeX": 99},
      {"_name": "Level2"}]})"));
  EXPECT_EQ(full->Length(), 3);
  const TDDecorateMapData* first = full->GetData("level1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->MapSizeX(), 10) << "the first of equal names";
  EXPECT_EQ(full->GetData("LEVEL1"), nullptr) << "names compare exactly";
  // The pointers are equal because both overloads hand out the same stored entry, not copies of
  // it.
  EXPECT_EQ(full->GetData(2), full->GetData("Level2"));
  EXPECT_EQ(full->GetData(3), nullptr);
  EXPECT_EQ(full->GetData(-1), nullptr);
  EXPECT_EQ(first->Count(), 2);
  EXPECT_EQ((*first)[1]->Name(), "b");
  EXPECT_EQ((*first)[2], nullptr);
  // _paths is optional, so it must be checked before it is dereferenced.
  ASSERT_TRUE(first->_paths.has_value());
  EXPECT_EQ((*first->_paths)[0]._index, 3);
  EXPECT_FLOAT_EQ((*first->_paths)[0]._points[0].PosX(), 1);
  EXPECT_FALSE(full->GetData(1)->_paths.has_value()) << "a layout without paths";
}

TEST(TDLayoutTest, SpawnTableTimesAreHundredths) {
  auto table = TDSpawnDatas::FromJson(json::parse(R"({"_levelDatas": [
      {"_level": 4, "_datas": [{"_wave": 1, "_time": 150, "_data": [7, 8, 9]}, {"_wave": 2, "_time": 5}]}]})"));
  ASSERT_EQ(table->Count(), 1);
  const TDLevelSpawnData* level = table->GetData(0);
  EXPECT_EQ(level->Level(), 4);
  ASSERT_EQ(level->Count(), 2);
  EXPECT_FLOAT_EQ(level->GetData(0)->Time(), 1.5f);
  EXPECT_EQ(level->GetData(0)->Data(), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_FLOAT_EQ(level->GetData(1)->Time(), 0.05f);
  EXPECT_EQ(level->GetData(2), nullptr);
  EXPECT_EQ(table->GetData(1), nullptr);
  // Script integers outside the 32-bit range are dropped like those of the wrong kind, not wrapped.
  auto wide = TDSpawnDatas::FromJson(json::parse(R"({"_levelDatas": [{"_datas": [
      {"_data": [1, 4294967297, "2", -2147483649, 18446744073709551615, -2147483648, 3]}]}]})"));
  // Seven elements go in and three come out in their old order. Wrapped, 4294967297 would read as
  // 1, -2147483649 as 2147483647 and 2^64 - 1 as -1. INT32_MIN is the lowest value still in range
  // and stays.
  EXPECT_EQ(wide->GetData(0)->GetData(0)->Data(), (std::vector<int32_t>{1, INT32_MIN, 3}));
}

}  // namespace
