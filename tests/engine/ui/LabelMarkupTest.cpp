/*
 * Tests the inline markup of labels at two levels. Parse and SymbolLength are stateless and tell
 * whether a symbol starts at a given position and how long it is, with length 0 meaning plain
 * text. A LabelMarkup object adds the running state: Apply consumes one symbol, updating a colour
 * stack and the style flags, and the caller skips the returned length or treats the character as
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/LabelMarkup.h"

using engine::LabelMarkup;
using Kind = LabelMarkup::Kind;
using Style = LabelMarkup::Style;

TEST(LabelMarkup, FindsEverySymbolOfTheMarkupAndNothingElse) {
  struct Case {
    std::string text;
    size_t length;
    Kind kind;
  };
  const Case cases[] = {
      {"[ff8000]", 8, Kind::PushColour}, {"[FF8000]x", 8, Kind::PushColour},
      {"[ff800080]", 10, Kind::PushColour}, {"[-]", 3, Kind::PopColour},
      {"[b]", 3, Kind::StyleOn},   {"[i]", 3, Kind::StyleOn},   {"[u]", 3, Kind::StyleOn},
      {"[s]", 3, Kind::StyleOn},   {"[/b]", 4, Kind::StyleOff}, {"[/s]", 4, Kind::StyleOff},
      // Plain text: unknown tags, upper-case style letters, bad hex, wrong lengths, cut-off symbols.
      {"[x]", 0, Kind::None},      {"[B]", 0, Kind::None},      {"[/x]", 0, Kind::None},
      {"[ff80g0]", 0, Kind::None}, {"[ff80]", 0, Kind::None},   {"[ff8000a]", 0, Kind::None},
      {"[ff8000", 0, Kind::None},  {"[b", 0, Kind::None},       {"[", 0, Kind::None},
      {"b]", 0, Kind::None},       {"[url=x]", 0, Kind::None},  {"[--]", 0, Kind::None},
  };
  // A wrong hex length is plain text, not a shorter colour: 6 or 8 digits match, while the 7 in
  // [ff8000a] give length 0.
  for (const Case& c : cases) {
    const LabelMarkup::Symbol symbol = LabelMarkup::Parse(std::string_view(c.text), 0);
    EXPECT_EQ(symbol.length, c.length) << c.text;
    EXPECT_EQ(symbol.kind, c.kind) << c.text;
  }
}

TEST(LabelMarkup, ReadsColoursAndStyles) {
  const auto rgb = LabelMarkup::Parse(std::string_view("[1a2B3c]"), 0);
  // Six digits leave the alpha at 0xff; the eight-digit form below sets it to 0x40.
  EXPECT_EQ(rgb.colour, (engine::Color32{0x1a, 0x2b, 0x3c, 0xff}));
  const auto rgba = LabelMarkup::Parse(std::string_view("[1a2b3c40]"), 0);
  EXPECT_EQ(rgba.colour, (engine::Color32{0x1a, 0x2b, 0x3c, 0x40}));
  EXPECT_EQ(LabelMarkup::Parse(std::string_view("[/u]"), 0).style, Style::Underline);
}

TEST(LabelMarkup, AnswersTheSameForUnitsCodesAndBytesAtAnyPosition) {
  // Unit positions: the letter is 0, [b] is 1 to 3, the emoji's surrogate pair is 4 and 5, and [-]
  // is 6 to 8, so 9 is the end.
  const std::u16string units = u"\u0628[b]\U0001F600[-]";
  std::vector<int32_t> codes(units.begin(), units.end());
  EXPECT_EQ(LabelMarkup::SymbolLength(units, 1), 3u);
  EXPECT_EQ(LabelMarkup::SymbolLength(std::span<const int32_t>(codes), 1), 3u);
  EXPECT_EQ(LabelMarkup::SymbolLength(units, 0), 0u);
  EXPECT_EQ(LabelMarkup::SymbolLength(units, 6), 3u);
  EXPECT_EQ(LabelMarkup::SymbolLength(units, 7), 0u);
  EXPECT_EQ(LabelMarkup::SymbolLength(units, 9), 0u);   // at the end
  EXPECT_EQ(LabelMarkup::SymbolLength(units, 99), 0u);  // past it
  // Code points beyond 16 bits must not alias ASCII: 0x1005B is not "[".
  const std::vector<int32_t> aliasing{0x1005B, 'b', ']'};
  // Cut to 16 bits, 0x1005B would become 0x005B, which is "[", and the text would wrongly match
  // [b].
  EXPECT_EQ(LabelMarkup::SymbolLength(std::span<const int32_t>(aliasing), 0), 0u);
}

TEST(LabelMarkup, RunningStateFollowsAWalkOverTheText) {
  const engine::Color32 base{10, 20, 30, 255};
  LabelMarkup state(base);
  const std::string_view text = "[b][ff0000]a[00ff00]b[-]c[-][-][/b][i]";
  std::string plain;
  std::vector<engine::Color32> colours;
  for (size_t i = 0; i < text.size();) {
    // Apply returns 0 for a character that is not markup; otherwise the walk must jump over the
    // whole symbol, or its letters would end up in plain.
    if (const size_t n = state.Apply(text, i)) {
      i += n;
      continue;
    }
    plain += text[i++];
    colours.push_back(state.CurrentColour());
    EXPECT_TRUE(state.Bold());
  }
  EXPECT_EQ(plain, "abc");
  // The push of green sits on top of red, so the first [-] uncovers red for c. The next one
  // returns to the base and the third has nothing left to pop.
  EXPECT_EQ(colours, (std::vector<engine::Color32>{{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}}));
  // Extra pops never remove the base colour.
  EXPECT_EQ(state.CurrentColour(), base);
  EXPECT_EQ(state.ColourDepth(), 0u);
  EXPECT_FALSE(state.Bold());
  EXPECT_TRUE(state.Italic());
  state.Reset();
  EXPECT_FALSE(state.Italic());
}
