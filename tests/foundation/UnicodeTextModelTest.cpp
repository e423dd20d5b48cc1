/*
 * Checks labels whose text is measured, wrapped and drawn through the installed emoji text model.
 * Before a test the fixture installs the model and fills the emoji table from a small atlas;
 * afterwards it takes both out again, since they are shared by the whole process. Most tests build
 * a label, switch emoji support or a global flag, and read the processed text and glyphs back. The
 * last one uses a model directly, without a label.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/text/Utf8.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "foundation/UnicodeParser.h"
#include "foundation/UnicodeText.h"
#include "foundation/UnicodeTextModel.h"
#include "support/EngineTest.h"

namespace {

using engine::UILabel;
using Vantor::Emoji::UnicodeParser;

const std::string kGrin = "\U0001F600";   // in the emoji atlas
const std::string kHeart = "\U0001F496";  // not in it

class UnicodeTextModelLabel : public vtest::EngineTest {
 protected:
  // The sprite named "smile" stands beside a valid hexadecimal name, so filling the table also
  // runs over an entry that it has to pass by.
  void SetUp() override {
    EngineTest::SetUp();
    Vantor::Emoji::InstallUnicodeTextModel();
    engine::UIAtlas atlas;
    atlas.texture = "EmojiAtlas.png";
    atlas.sprites.push_back({.name = "1f600", .width = 32, .height = 32});
    atlas.sprites.push_back({.name = "smile", .width = 32, .height = 32});  // not a code point: skipped
    UnicodeParser::Initiate(atlas);
  }
  // The model, the emoji table and globalArabic outlive a single test. Left set, they would change
  // how labels in later tests process their text.
  void TearDown() override {
    UnicodeParser::Clear();
    engine::UITextModel::Install(nullptr);
    UILabel::globalArabic = false;
    EngineTest::TearDown();
  }

  // The default width of 1000 is far wider than the test strings, so they stay on one line; a test
  // that wants wrapping passes a narrow width.
  UILabel* Label(const std::string& text, bool emoji, int width = 1000) {
    engine::GameObject* go = engine::GameObject::Create("Label");
    go->AddComponent<engine::UIPanel>();
    UILabel* label = go->AddComponent<UILabel>();
    label->SetFontSize(10);  // letters advance 5, emoji symbols 17
    label->SetOverflowMethod(UILabel::Overflow::ResizeHeight);
    label->SetWidth(width);
    label->SetSupportEmoji(emoji);
    label->SetText(text);
    return label;
  }
};

TEST_F(UnicodeTextModelLabel, InstalledModelServesTheLabels) {
  EXPECT_NE(dynamic_cast<const Vantor::Emoji::UnicodeTextModel*>(&engine::UITextModel::Current()), nullptr);
}

TEST_F(UnicodeTextModelLabel, TextCarriesCodesExactlyWhenEmojiSupportIsOn) {
  UILabel* label = Label("A" + kGrin + "B", true);
  const engine::UIText& on = label->processed();
  // The four entries are A, the code point, a filler 0 for the second half of the pair, and B, so
  // indexes still match the UTF-16 units.
  ASSERT_TRUE(on.HasCodes());
  ASSERT_EQ(on.Length(), 4);
  EXPECT_EQ(on[1], 0x1F600);
  EXPECT_EQ(on[2], 0);
  EXPECT_EQ(label->processedText(), "A" + kGrin + "B");  // no U+0000 where the pair's second half was

  // Switching the flag on the same label must lead to fresh processing: entry 1 is now the high
  // surrogate 0xD83D instead of the whole code point.
  label->SetSupportEmoji(false);
  const engine::UIText& off = label->processed();
  EXPECT_FALSE(off.HasCodes());
  EXPECT_EQ(off.Length(), 4);
  EXPECT_EQ(off[1], 0xD83D);
}

TEST_F(UnicodeTextModelLabel, DrawnSymbolIsTheEmojiTablesSymbolOfTheCodePoint) {
  UILabel* label = Label("E" + kGrin + kHeart, true);
  const auto& glyphs = label->glyphs();
  ASSERT_EQ(glyphs.size(), 3u);  // one glyph per code point
  EXPECT_TRUE(glyphs[0].symbol.empty());  // every symbol's sequence is "E", yet only code points match
  EXPECT_EQ(glyphs[1].code, 0x1F600);
  EXPECT_EQ(glyphs[1].symbol, "1f600");
  EXPECT_FLOAT_EQ(glyphs[1].symbolScale, 1.7f);
  EXPECT_TRUE(glyphs[2].symbol.empty());  // no entry: drawn as a character
  // The third glyph starts after the letter (5) and the symbol (font size 10 times 1.7, so 17).
  EXPECT_FLOAT_EQ(glyphs[2].x, 5.0f + 17.0f);

  label->SetSupportEmoji(false);
  ASSERT_EQ(label->glyphs().size(), 5u);  // UTF-16 units
  for (const auto& g : label->glyphs()) EXPECT_TRUE(g.symbol.empty());
}

TEST_F(UnicodeTextModelLabel, WrapsEmojiAsSingleSymbolsAndKeepsMarkup) {
  // 40 wide: two emoji (34) fit on a line, a third does not.
  UILabel* label = Label("[ff0000]" + kGrin + kGrin + kGrin + "[-] ab", true, 40);
  EXPECT_EQ(label->processedText(), "[ff0000]" + kGrin + kGrin + "\n" + kGrin + "[-] ab");
  EXPECT_EQ(label->lineCount(), 2);
  const auto& glyphs = label->glyphs();
  // Three emoji, the space, a and b; neither the colour tags nor the line break produce a glyph.
  ASSERT_EQ(glyphs.size(), 6u);
  // The third emoji opens the second line and is still red, so the colour tag carries over the
  // break until [-] ends it.
  EXPECT_EQ(glyphs[2].line, 1);
  EXPECT_EQ(glyphs[2].colour, engine::Color32(255, 0, 0, 255));
  EXPECT_EQ(glyphs[3].colour, engine::Color32(255, 255, 255, 255));
  EXPECT_EQ(label->height(), 20);
}

TEST_F(UnicodeTextModelLabel, RightToLeftAfterWrappingKeepsTheCodes) {
  const std::string arabic = "\u0633\u0644\u0627\u0645";
  UILabel* label = Label(arabic + " " + kGrin, true);
  // Set after the label has its text but before processed() is read, so the conversion shows up in
  // that read.
  UILabel::globalArabic = true;
  const engine::UIText& processed = label->processed();
  ASSERT_TRUE(processed.HasCodes());

  Vantor::Emoji::UnicodeText expected = Vantor::Emoji::UnicodeText::FromUtf8(arabic + " " + kGrin, true);
  expected.ToArabic(true);
  EXPECT_EQ(processed.Utf16(), expected.Text());
  EXPECT_EQ(processed.Length(), expected.Length());
  EXPECT_GE(processed.IndexOf(0x1F600, 0), 0);  // the emoji is still one code point
}

TEST_F(UnicodeTextModelLabel, BuilderAppendsAnotherTextsCodes) {
  const Vantor::Emoji::UnicodeTextModel model;
  const auto text = model.MakeText(engine::Utf8::ToUtf16("x" + kGrin), true);
  auto builder = model.MakeBuilder();
  builder->Append(*text);
  EXPECT_EQ(builder->Length(), 3);  // x, the code point, its 0
  // Drops just the filler 0. The code point at index 1 stays, so the emoji still comes out whole
  // below.
  builder->SetLength(2);
  builder->Insert(0, u"[b]");
  EXPECT_EQ(engine::Utf8::FromUtf16(builder->ToText(true)->Utf16()), "[b]x" + kGrin);
  EXPECT_EQ(model.GetSymbol(0x1F600)->spriteName, "1f600");
  EXPECT_EQ(model.GetSymbol(0x1F496), nullptr);
}

}  // namespace
