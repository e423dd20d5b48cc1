/*
 * Checks how text is wrapped, stripped of markup and measured, and what the text model behind it
 * supplies. Literals go through Plain into a UIText, then with a settings struct into
 * UITextLayout, and Utf8 turns the result back for comparison. The model passed in decides which
 * codes have a symbol: the plain one has none, OneSymbolModel has one. At font size 10 a plain
 * character is 5 wide, and the expected widths are built on that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/text/Utf8.h"
#include "engine/ui/BMSymbol.h"
#include "engine/ui/UITextLayout.h"
#include "engine/ui/UITextModel.h"

namespace {

using engine::UITextLayout;
using engine::UITextModel;
using engine::UITextSettings;

std::string Utf8(const engine::UIText& text) { return engine::Utf8::FromUtf16(text.Utf16()); }

std::unique_ptr<engine::UIText> Plain(const std::string& text) {
  return UITextModel::Plain().MakeText(engine::Utf8::ToUtf16(text), false);
}

// The plain model with one symbol, for U+263A, at scale 2.
class OneSymbolModel : public UITextModel {
 public:
  OneSymbolModel() {
    symbol_.spriteName = "263a";
    symbol_.scale = 2.0f;
  }
  std::unique_ptr<engine::UIText> MakeText(std::u16string_view text, bool withCodes) const override {
    // Inside the class, Plain() finds the static member of UITextModel and not the free function
    // above, which takes a string.
    return Plain().MakeText(text, withCodes);
  }
  std::unique_ptr<engine::UITextBuilder> MakeBuilder() const override { return Plain().MakeBuilder(); }
  // The pointer leads into this model, so it is good only while the model lives.
  const engine::BMSymbol* GetSymbol(int32_t code) const override { return code == 0x263A ? &symbol_ : nullptr; }

 private:
  engine::BMSymbol symbol_;
};

struct WrapCase {
  const char* text;
  float maxWidth;
  const char* wrapped;
  int lines;
};

// A width of 30 holds six characters, so "hello " fits and the w overflows; the line then breaks
// at the space, which the newline replaces. A word with no space before the overflow is cut where
// it stands: "abcdefgh" at 20 splits after four letters.
TEST(UITextLayoutWrap, BreaksAtTheLastSpaceOrWhereAWordOverflows) {
  // Font size 10: every character advances 5.
  const WrapCase cases[] = {
      {"hello world", 30, "hello\nworld", 2},
      {"abcdefgh", 20, "abcd\nefgh", 2},
      {"aaa bbb ccc", 35, "aaa bbb\nccc", 2},  // the space that overflows becomes the break
      {"ab cd", 0, "ab cd", 1},                // no width: no wrapping
      {"ab\ncd", 100, "ab\ncd", 2},
      {"[ff0000]hello[-] world", 30, "[ff0000]hello[-]\nworld", 2},  // markup takes no room
      {"[b]abc[/b]def", 15, "[b]abc[/b]\ndef", 2},
      {"[zz]", 10, "[z\nz]", 2},  // not markup: plain text
      {"", 10, "", 0},
  };
  for (const WrapCase& c : cases) {
    UITextSettings settings;
    settings.fontSize = 10;
    settings.maxWidth = c.maxWidth;
    const auto result = UITextLayout::Wrap(UITextModel::Plain(), *Plain(c.text), settings);
    EXPECT_EQ(Utf8(*result.text), c.wrapped) << c.text;
    EXPECT_EQ(result.lines, c.lines) << c.text;
    EXPECT_TRUE(result.fits) << c.text;
  }
}

TEST(UITextLayoutWrap, CutsTheLinesBeyondTheLimit) {
  UITextSettings settings;
  settings.fontSize = 10;
  settings.maxWidth = 5;
  settings.maxLines = 2;
  // One character fits per line, so the text would need four lines. The limit keeps the first two,
  // and the cut shows in fits, not in the line count.
  const auto result = UITextLayout::Wrap(UITextModel::Plain(), *Plain("a b c d"), settings);
  EXPECT_EQ(Utf8(*result.text), "a\nb");
  EXPECT_EQ(result.lines, 2);
  EXPECT_FALSE(result.fits);
}

TEST(UITextLayoutWrap, EmojiSymbolsAdvanceByTheirScaleOnlyWithEmojiOn) {
  const OneSymbolModel model;
  UITextSettings settings;
  settings.fontSize = 10;
  // Two symbols take 40 of the 45 and a third would reach 60, so it wraps. With emoji off all
  // three take 15 and stay together.
  settings.maxWidth = 45;
  const std::string three = "\u263A\u263A\u263A";
  settings.emoji = true;  // 20 each
  EXPECT_EQ(Utf8(*UITextLayout::Wrap(model, *Plain(three), settings).text), "\u263A\u263A\n\u263A");
  EXPECT_FLOAT_EQ(UITextLayout::Advance(model, 0x263A, settings), 20.0f);
  settings.emoji = false;  // 5 each
  EXPECT_EQ(Utf8(*UITextLayout::Wrap(model, *Plain(three), settings).text), three);
}

TEST(UITextLayoutMarkup, StripRemovesEverySymbolAndKeepsOtherBrackets) {
  // An eight digit colour is markup like a six digit one, while [zz] is no known code and stays as
  // text.
  EXPECT_EQ(Utf8(*UITextLayout::StripMarkup(*Plain("[b]x[/b][zz]y[ff00ff80]z[-]"))), "x[zz]yz");
  // Only the inner colour code goes; the brackets around it are ordinary characters.
  EXPECT_EQ(Utf8(*UITextLayout::StripMarkup(*Plain("[[ff0000]]"))), "[]");
}

TEST(UITextLayoutMeasure, WidestLineAndLineHeightsWithoutMarkup) {
  UITextSettings settings;
  settings.fontSize = 10;
  // The widest line is "abc" with 3 * 5 = 15, and two lines of 10 give 20.
  EXPECT_EQ(UITextLayout::Measure(UITextModel::Plain(), *Plain("[ff0000]ab[-]\nabc"), settings),
            engine::Vector2(15, 20));
  settings.spacingX = 1;
  settings.spacingY = 4;
  // Spacing follows the last character too, so the width is 3 * (5 + 1) = 18. The closing newline
  // opens a third, empty line, and line spacing lies only between lines: 3 * 10 + 2 * 4 = 38.
  EXPECT_EQ(UITextLayout::Measure(UITextModel::Plain(), *Plain("ab\nabc\n"), settings), engine::Vector2(18, 38));
  EXPECT_EQ(UITextLayout::Measure(UITextModel::Plain(), *Plain(""), settings), engine::Vector2(0, 0));
}

TEST(UITextModelPlain, KeepsUnitsAndHasNoSymbols) {
  const auto text = UITextModel::Plain().MakeText(u"A\U0001F600B", true);
  EXPECT_FALSE(text->HasCodes());
  // Length counts UTF-16 units: the emoji is a surrogate pair, so A, two halves and B make 4.
  EXPECT_EQ(text->Length(), 4);
  EXPECT_EQ((*text)[1], 0xD83D);
  // Reading past the end gives 0.
  EXPECT_EQ((*text)[9], 0);
  EXPECT_EQ(text->IndexOf('B', 0), 3);
  EXPECT_EQ(Utf8(*text->Substring(0, 1)), "A");
  // Start 1 and count 2 cover both halves of the pair, so no lone surrogate is left behind.
  EXPECT_EQ(Utf8(*text->Remove(1, 2)), "AB");
  EXPECT_EQ(UITextModel::Plain().GetSymbol(0x1F600), nullptr);
}

TEST(UITextModelPlain, InstallReplacesTheModelAndNullRestoresThePlainOne) {
  auto model = std::make_shared<const OneSymbolModel>();
  UITextModel::Install(model);
  EXPECT_EQ(&UITextModel::Current(), model.get());
  // The installed model is shared by the whole process, so it has to be taken out again before
  // other tests run.
  UITextModel::Install(nullptr);
  EXPECT_EQ(&UITextModel::Current(), &UITextModel::Plain());
}

}  // namespace
