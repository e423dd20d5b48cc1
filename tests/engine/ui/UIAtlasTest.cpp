/*
 * Checks that GetSprite matches names exactly, including case, returns the first of several
 * duplicates and gives null when nothing matches.
 */
#include <gtest/gtest.h>

#include "engine/ui/UIAtlas.h"

TEST(UIAtlas, GetSpriteFindsTheFirstOfAnExactName) {
  engine::UIAtlas atlas;
  atlas.sprites.push_back({.name = "icon", .width = 1});
  atlas.sprites.push_back({.name = "icon", .width = 2});
  atlas.sprites.push_back({.name = "other"});
  ASSERT_NE(atlas.GetSprite("icon"), nullptr);
  EXPECT_EQ(atlas.GetSprite("icon")->width, 1);
  EXPECT_EQ(atlas.GetSprite("Icon"), nullptr);
  EXPECT_EQ(atlas.GetSprite(""), nullptr);
}
