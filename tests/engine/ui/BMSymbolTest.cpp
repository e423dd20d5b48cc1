/*
 * Tests how a BMSymbol binds to an atlas sprite by name, keeping its own copy, and how a failed
 * lookup clears that binding.
 */
#include <gtest/gtest.h>

#include "engine/ui/BMSymbol.h"

namespace {

engine::UIAtlas EmojiAtlas() {
  engine::UIAtlas atlas;
  atlas.texture = "EmojiAtlas.png";
  atlas.sprites.push_back({.name = "1f600", .x = 4, .y = 8, .width = 32, .height = 30, .paddingLeft = 1});
  return atlas;
}

}  // namespace

TEST(BMSymbol, ValidateBindsToACopyOfTheNamedSprite) {
  engine::UIAtlas atlas = EmojiAtlas();
  engine::BMSymbol symbol;
  symbol.sequence = "E";
  symbol.spriteName = "1f600";
  ASSERT_TRUE(symbol.Validate(atlas));
  atlas.sprites.clear();  // the symbol keeps what it bound
  ASSERT_TRUE(symbol.IsValid());
  EXPECT_EQ(symbol.Sprite()->width, 32);
  EXPECT_EQ(symbol.Sprite()->paddingLeft, 1);
  EXPECT_EQ(symbol.Texture(), "EmojiAtlas.png");
}

TEST(BMSymbol, ValidateReportsAMissingSpriteAndUnbinds) {
  engine::BMSymbol symbol;
  symbol.spriteName = "1f600";
  // Binds first, so that the failed call below has something to clear. The atlas is a temporary
  // that is gone after this statement.
  ASSERT_TRUE(symbol.Validate(EmojiAtlas()));
  symbol.spriteName = "1F600";  // sprite names are exact
  EXPECT_FALSE(symbol.Validate(EmojiAtlas()));
  EXPECT_FALSE(symbol.IsValid());
  EXPECT_EQ(symbol.Sprite(), nullptr);
}
