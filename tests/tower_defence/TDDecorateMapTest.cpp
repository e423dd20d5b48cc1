/*
 * Parses one JSON layout through both FromJson functions and compares the results through a common
 * base pointer. A second, sparse and mistyped object then shows which defaults are kept.
 */
#include "tower_defence/TDDecorateMap.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tower_defence/TDDecorateMapData.h"

using nlohmann::json;

namespace {

// The nameless and the named layout read the same fields; only the named one keeps a name.
TEST(TDDecorateMapTest, BothFormsReadTheLayoutFields) {
  const json j = json::parse(R"({"_name": "level3", "_mapSizeX": 12, "_mapSizeZ": 7, "_cameraX": 2.5,
      "_cameraZ": -1.25, "_theme": 4, "_data": [{"_decoName": "rock"}, {"_decoName": "tree"}],
      "_paths": [{"_index": 2}]})");
  const TDDecorateMap plain = TDDecorateMap::FromJson(j);
  const TDDecorateMapData named = TDDecorateMapData::FromJson(j);
  // The cast gives both list elements one pointer type, and it compiles only while
  // TDDecorateMapData derives from TDDecorateMap.
  for (const TDDecorateMap* m : {&plain, static_cast<const TDDecorateMap*>(&named)}) {
    EXPECT_EQ(m->_mapSizeX, 12);
    EXPECT_EQ(m->_mapSizeZ, 7);
    EXPECT_FLOAT_EQ(m->_cameraX, 2.5f);
    EXPECT_FLOAT_EQ(m->_cameraZ, -1.25f);
    EXPECT_EQ(m->_theme, 4);
    // ASSERT ends the test here, because _data[1] below needs two elements.
    ASSERT_EQ(m->_data.size(), 2u);
    EXPECT_EQ(m->_data[1].Name(), "tree");
    ASSERT_TRUE(m->_paths.has_value());
    EXPECT_EQ((*m->_paths)[0]._index, 2);
  }
  EXPECT_EQ(named.Name(), "level3");
  EXPECT_EQ(named.MapSizeZ(), 7);
  EXPECT_EQ(named.Theme(), 4);

  // Missing or mistyped fields keep a new record's values.
  const TDDecorateMapData bare = TDDecorateMapData::FromJson(json::parse(R"({"_mapSizeX": "9", "_data": 3})"));
  EXPECT_EQ(bare.Name(), "");
  EXPECT_EQ(bare.MapSizeX(), 0);
  // The number 3 stands where a list is expected, so no decorations are read.
  EXPECT_EQ(bare.Count(), 0);
  EXPECT_FALSE(bare._paths.has_value());
}

}  // namespace
