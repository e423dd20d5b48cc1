#include <gtest/gtest.h>

#include "foundation/UnicodeParser.h"

using Vantor::Emoji::UnicodeParser;

namespace {

class UnicodeParserTest : public ::testing::Test {
 protected:
  void SetUp() override { UnicodeParser::Clear(); }
  void TearDown() override { UnicodeParser::Clear(); }

  static engine::UIAtlas Atlas(std::initializer_list<const char*> names) {
    engine::UIAtlas atlas;
    atlas.texture = "EmojiAtlas.png";
    int x = 0;
    for (const char* name : names) atlas.sprites.push_back({.name = name, .x = x++, .width = 32, .height = 32});
    return atlas;
  }
};

}  // namespace

TEST_F(UnicodeParserTest, NoTableBeforeInitiate) { EXPECT_EQ(UnicodeParser::GetSymbol(0x1F600), nullptr); }

TEST_F(UnicodeParserTest, HexSpriteNamesBecomeValidatedSymbols) {
  UnicodeParser::Initiate(Atlas({"1f600", " 2764 ", "smile", "0x1f601", "", "1F60G"}));
  const engine::BMSymbol* grin = UnicodeParser::GetSymbol(0x1F600);
  ASSERT_NE(grin, nullptr);
  EXPECT_EQ(grin->sequence, "E");
  EXPECT_EQ(grin->spriteName, "1f600");
  EXPECT_FLOAT_EQ(grin->scale, 1.7f);
  EXPECT_TRUE(grin->IsValid());
  EXPECT_EQ(grin->Texture(), "EmojiAtlas.png");
  ASSERT_NE(UnicodeParser::GetSymbol(0x2764), nullptr);  // white space around the digits
  EXPECT_EQ(UnicodeParser::GetSymbol(0x2764)->spriteName, " 2764 ");
  EXPECT_EQ(UnicodeParser::GetSymbol(0x1F601), nullptr);  // a prefix is no hex number
  EXPECT_EQ(UnicodeParser::GetSymbol(0), nullptr);
}

TEST_F(UnicodeParserTest, LaterSpritesReplaceEarlierAndTooLongNumbersAreSkipped) {
  UnicodeParser::Initiate(Atlas({"1F600", "01f600", "123456789", "000000001"}));
  ASSERT_NE(UnicodeParser::GetSymbol(0x1F600), nullptr);
  EXPECT_EQ(UnicodeParser::GetSymbol(0x1F600)->spriteName, "01f600");
  EXPECT_EQ(UnicodeParser::GetSymbol(0x23456789), nullptr);
  ASSERT_NE(UnicodeParser::GetSymbol(1), nullptr);  // leading zeros do not count toward the size
}

TEST_F(UnicodeParserTest, InitiateBuildsTheTableAnew) {
  UnicodeParser::Initiate(Atlas({"1f600"}));
  UnicodeParser::Initiate(Atlas({"1f601"}));
  EXPECT_EQ(UnicodeParser::GetSymbol(0x1F600), nullptr);
  EXPECT_NE(UnicodeParser::GetSymbol(0x1F601), nullptr);
}
