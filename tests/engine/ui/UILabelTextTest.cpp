/*
 * Tests how a UILabel turns its text into processed lines, glyphs and a size. A label reads its
 * text, overflow mode, font size and flags lazily: a getter or the late part of a frame brings the
 * result up to date after a change. Wrapping comes first and right-to-left conversion second,
 * while markup and emoji symbols are resolved into glyphs. The right-to-left flag, the creation
 * hook and the text model are shared by all labels, so the fixture resets them after every test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UITestScene.h"
#include "engine/text/RtlShaper.h"
#include "engine/text/Utf8.h"
#include "engine/ui/BMSymbol.h"
#include "engine/ui/UILabel.h"

namespace {

using engine::UILabel;
using Overflow = engine::UILabel::Overflow;

// "Hello world" in Arabic: two words of 5 and 7 letters.
const std::string kArabic = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";

// Builds the expected right-to-left text with the plain model directly, without a label, so the
// two paths can be compared.
std::string Converted(const std::string& text) {
  auto plain = engine::UITextModel::Plain().MakeText(engine::Utf8::ToUtf16(text), false);
  plain->ToArabic(false);
  return engine::Utf8::FromUtf16(plain->Utf16());
}

class UILabelText : public vtest::UITest {
 protected:
  // These settings are static and would leak into later tests. They are cleared before the base
  // class takes the scene down.
  void TearDown() override {
    UILabel::globalArabic = false;
    UILabel::SetAwakeHook(nullptr);
    engine::UITextModel::Install(nullptr);
    vtest::UITest::TearDown();
  }

  UILabel* Label(const std::string& text, Overflow overflow, int width, int height) {
    UILabel* label = Add<UILabel>("Label", 0, 0, width, height);
    label->SetFontSize(10);  // 5 per character
    label->SetOverflowMethod(overflow);
    label->SetText(text);
    return label;
  }
};

TEST_F(UILabelText, OverflowModesWrapClampShrinkAndResize) {
  struct Case {
    Overflow overflow;
    int width, height;
    const char* processed;
    int fontSize, finalWidth, finalHeight;
  };
  const Case cases[] = {
      {Overflow::ResizeFreely, 30, 10, "hello world", 10, 55, 10},
      {Overflow::ResizeHeight, 30, 10, "hello\nworld", 10, 30, 20},
      {Overflow::ClampContent, 30, 15, "hello", 10, 30, 15},
      {Overflow::ClampContent, 30, 20, "hello\nworld", 10, 30, 20},
      // 10 to 6 need two lines, too high for 10 pixels; at 5 the text fits on one line.
      {Overflow::ShrinkContent, 30, 10, "hello world", 5, 30, 10},
      {Overflow::ShrinkContent, 30, 20, "hello\nworld", 10, 30, 20},
  };
  for (const Case& c : cases) {
    UILabel* label = Label("hello world", c.overflow, c.width, c.height);
    EXPECT_EQ(label->processedText(), c.processed) << static_cast<int>(c.overflow) << " " << c.height;
    EXPECT_EQ(label->finalFontSize(), c.fontSize) << static_cast<int>(c.overflow) << " " << c.height;
    EXPECT_EQ(label->width(), c.finalWidth) << static_cast<int>(c.overflow) << " " << c.height;
    EXPECT_EQ(label->height(), c.finalHeight) << static_cast<int>(c.overflow) << " " << c.height;
  }
}

TEST_F(UILabelText, MaxLineCountLimitsEveryMode) {
  // Width 5 holds one letter, so four lines would be needed; the limit keeps the first two and the
  // height follows them.
  UILabel* label = Label("a b c d", Overflow::ResizeHeight, 5, 10);
  label->SetMaxLineCount(2);
  EXPECT_EQ(label->processedText(), "a\nb");
  EXPECT_EQ(label->lineCount(), 2);
  EXPECT_EQ(label->height(), 20);
  label->SetOverflowMethod(Overflow::ShrinkContent);
  label->SetHeight(100);
  // "a b" has three characters: at size 7 it is 10.5 wide, too much for 10, and at size 6 it is 9.
  // The limit of two lines, not the height of 100, forces the shrinking.
  label->SetWidth(10);  // two letters a line at size 10: "a b" does not fit, so it shrinks
  EXPECT_EQ(label->processedText(), "a b\nc d");
  EXPECT_EQ(label->finalFontSize(), 6);
}

TEST_F(UILabelText, ChangesAreProcessedLateInTheFrame) {
  UILabel* label = Label("hello world", Overflow::ResizeFreely, 10, 10);
  // The width is checked only after the frame, but the getter alone could also trigger processing;
  // the frame makes sure the late update has had its turn.
  Frames(1);
  EXPECT_EQ(label->width(), 55);  // resized without anyone reading the label
  label->SetText("hi");
  Frames(1);
  EXPECT_EQ(label->width(), 10);
}

TEST_F(UILabelText, RightToLeftConvertsTheWrappedText) {
  // A width of 40 holds 8 characters, and the text has 5 + 1 + 7, so it breaks at the space.
  UILabel* label = Label(kArabic, Overflow::ResizeHeight, 40, 10);
  const std::string wrapped = label->processedText();
  ASSERT_EQ(label->lineCount(), 2);
  label->SetArabic(true);
  // Compares with the conversion of the already wrapped text, line break included, which fixes the
  // order of the two steps.
  EXPECT_EQ(label->processedText(), Converted(wrapped));
  EXPECT_NE(label->processedText(), wrapped);
  // Converting before wrapping would break the shaped text elsewhere.
  EXPECT_NE(label->processedText(), Converted(kArabic));
  EXPECT_EQ(label->lineCount(), 2);
}

TEST_F(UILabelText, EitherTheGlobalOrTheLabelsOwnFlagTurnsRightToLeftOn) {
  UILabel* label = Label(kArabic, Overflow::ResizeFreely, 10, 10);
  const std::string plain = label->processedText();
  const std::string converted = Converted(plain);
  struct Case {
    bool global, own, rtl;
  };
  // The label is reused from row to row. The first two rows differ only in the global flag, so its
  // cached text has to be refreshed without any change on the label itself.
  for (const Case c :
       {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, true}}) {
    UILabel::globalArabic = c.global;
    label->SetArabic(c.own);
    EXPECT_EQ(label->isRightToLeft(), c.rtl);
    // A change of the global flag alone is noticed by the label.
    EXPECT_EQ(label->processedText(), c.rtl ? converted : plain) << c.global << c.own;
  }
}

TEST_F(UILabelText, MarkupColoursTheGlyphsAndTakesNoPlace) {
  UILabel* label = Label("a[ff0000]b[-]c", Overflow::ResizeFreely, 10, 10);
  const auto& glyphs = label->glyphs();
  // The three letters give three glyphs; the eight characters of the colour tag and the three of
  // [-] give none.
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].colour, engine::Color32(255, 255, 255, 255));
  EXPECT_EQ(glyphs[1].colour, engine::Color32(255, 0, 0, 255));
  EXPECT_EQ(glyphs[2].colour, engine::Color32(255, 255, 255, 255));
  // The third glyph starts after two letters of 5, as if the markup were not there.
  EXPECT_FLOAT_EQ(glyphs[2].x, 10.0f);
  EXPECT_EQ(label->printedSize(), engine::Vector2(15, 10));
}

TEST_F(UILabelText, EmojiSymbolsComeFromTheModelOnlyWithEmojiSupport) {
  // A model whose table maps U+263A; the letter E matches nothing even though symbols carry "E".
  class Model : public engine::UITextModel {
   public:
    Model() {
      symbol.sequence = "E";
      symbol.spriteName = "263a";
      symbol.scale = 1.7f;
    }
    // Text and builder come from the plain model, so only the symbol lookup differs from the
    // default.
    std::unique_ptr<engine::UIText> MakeText(std::u16string_view t, bool codes) const override {
      return Plain().MakeText(t, codes);
    }
    std::unique_ptr<engine::UITextBuilder> MakeBuilder() const override { return Plain().MakeBuilder(); }
    // Looks up by code point and ignores the symbol's sequence. The pointer stays valid because
    // the symbol is a member of the model.
    const engine::BMSymbol* GetSymbol(int32_t code) const override { return code == 0x263A ? &symbol : nullptr; }
    engine::BMSymbol symbol;
  };
  engine::UITextModel::Install(std::make_shared<const Model>());
  UILabel* label = Label("E\u263A", Overflow::ResizeFreely, 10, 10);
  ASSERT_EQ(label->glyphs().size(), 2u);
  EXPECT_TRUE(label->glyphs()[0].symbol.empty());
  // Without emoji support the code point stays an ordinary glyph, although the model knows a
  // symbol for it.
  EXPECT_TRUE(label->glyphs()[1].symbol.empty());
  label->SetSupportEmoji(true);
  ASSERT_EQ(label->glyphs().size(), 2u);
  EXPECT_TRUE(label->glyphs()[0].symbol.empty());
  EXPECT_EQ(label->glyphs()[1].symbol, "263a");
  EXPECT_FLOAT_EQ(label->glyphs()[1].symbolScale, 1.7f);
  // The letter takes 5 and the symbol 10 * 1.7 = 17, so the scale counts in the layout as well as
  // in drawing.
  EXPECT_EQ(label->width(), 5 + 17);
}

TEST_F(UILabelText, CreationHookSeesEveryLabelOnceWithItsFont) {
  std::vector<std::string> seen;
  UILabel::SetAwakeHook([&seen](UILabel& label, const std::string& font) {
    seen.push_back(label.gameObject()->name() + ":" + font);
    // The hook may change the label it is given; the name recorded above is the font from before
    // this change.
    label.SetTrueTypeFont("Preferred");
  });
  UILabel* first = Add<UILabel>("First", 0, 0, 10, 10);
  engine::GameObject* hidden = engine::GameObject::Create("Hidden");
  // Deactivated before the label is added, so its creation is put off and the bitmap font is
  // already set when the hook runs.
  hidden->SetActive(false);
  hidden->AddComponent<UILabel>()->SetBitmapFont("Pixel");
  EXPECT_EQ(seen, std::vector<std::string>{"First:"});
  hidden->SetActive(true);  // created when its object first becomes active
  // A second activation must not call the hook again.
  hidden->SetActive(false);
  hidden->SetActive(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"First:", "Hidden:Pixel"}));
  EXPECT_EQ(first->trueTypeFont(), "Preferred");
  EXPECT_EQ(hidden->GetComponent<UILabel>()->font(), "Pixel");  // a bitmap font wins
}

}  // namespace
