/*
 * Recognises markup at one text position and applies it to a running colour stack and four style
 * flags. The Parse overloads share one template, so bytes, UTF-16 units and code points follow the
 * same rules. Apply parses, updates the state and returns the symbol's length, which the caller
 * skips; on 0 the position is ordinary text and the state is unchanged.
 */
#include "engine/ui/LabelMarkup.h"

namespace engine {
namespace {

// Hex digit value, or -1; the value comes in as any integer width.
int HexValue(int64_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Writes style only on a match. Unlike hex digits, the letters count in lower case only.
bool StyleOf(int64_t c, LabelMarkup::Style& style) {
  switch (c) {
    case 'b': style = LabelMarkup::Style::Bold; return true;
    case 'i': style = LabelMarkup::Style::Italic; return true;
    case 'u': style = LabelMarkup::Style::Underline; return true;
    case 's': style = LabelMarkup::Style::Strike; return true;
    default: return false;
  }
}

// Reads `digits` hex digits (an even count) from `from` into bytes; false on a non-digit.
template <class Text>
bool ReadHexBytes(const Text& text, size_t from, size_t digits, uint8_t* out) {
  for (size_t i = 0; i < digits; i += 2) {
    const int hi = HexValue(static_cast<int64_t>(text[from + i]));
    const int lo = HexValue(static_cast<int64_t>(text[from + i + 1]));
    if (hi < 0 || lo < 0) return false;
    // "f8" gives 15 * 16 + 8 = 248.
    out[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

template <class Text>
LabelMarkup::Symbol ParseAt(const Text& text, size_t index) {
  LabelMarkup::Symbol symbol;
  const size_t size = text.size();
  if (index >= size || static_cast<int64_t>(text[index]) != '[') return symbol;
  const size_t left = size - index;
  // Does no bounds check, so each use must follow a test of left. Widening to a signed 64-bit
  // value lets one comparison serve every element type.
  auto at = [&](size_t offset) { return static_cast<int64_t>(text[index + offset]); };

  // No longer form has ']' at offset 2, so an unknown "[x]" can be answered as plain text at once.
  if (left >= 3 && at(2) == ']') {
    if (at(1) == '-') {
      symbol.kind = LabelMarkup::Kind::PopColour;
      symbol.length = 3;
    } else if (StyleOf(at(1), symbol.style)) {
      symbol.kind = LabelMarkup::Kind::StyleOn;
      symbol.length = 3;
    }
    return symbol;
  }
  if (left >= 4 && at(1) == '/' && at(3) == ']') {
    if (StyleOf(at(2), symbol.style)) {
      symbol.kind = LabelMarkup::Kind::StyleOff;
      symbol.length = 4;
    }
    return symbol;
  }
  // Alpha is preset for the six-digit form, which fills just three bytes: "[ff8000]" gives 255,
  // 128, 0, 255 with length 8, while "[ff800080]" also sets alpha, to 128, with length 10.
  uint8_t bytes[4] = {0, 0, 0, 255};
  if (left >= 8 && at(7) == ']' && ReadHexBytes(text, index + 1, 6, bytes)) {
    symbol.kind = LabelMarkup::Kind::PushColour;
    symbol.length = 8;
  } else if (left >= 10 && at(9) == ']' && ReadHexBytes(text, index + 1, 8, bytes)) {
    symbol.kind = LabelMarkup::Kind::PushColour;
    symbol.length = 10;
  } else {
    return symbol;
  }
  symbol.colour = {bytes[0], bytes[1], bytes[2], bytes[3]};
  return symbol;
}

}  // namespace

LabelMarkup::Symbol LabelMarkup::Parse(std::u16string_view text, size_t index) { return ParseAt(text, index); }
LabelMarkup::Symbol LabelMarkup::Parse(std::string_view text, size_t index) { return ParseAt(text, index); }
LabelMarkup::Symbol LabelMarkup::Parse(std::span<const int32_t> codes, size_t index) { return ParseAt(codes, index); }

// The stack is never empty from here on, which CurrentColour relies on.
LabelMarkup::LabelMarkup() : colours_{Color32(255, 255, 255, 255)} {}

LabelMarkup::LabelMarkup(Color32 base) : colours_{base} {}

size_t LabelMarkup::Apply(std::u16string_view text, size_t index) {
  const Symbol symbol = Parse(text, index);
  Apply(symbol);
  return symbol.length;
}

size_t LabelMarkup::Apply(std::string_view text, size_t index) {
  const Symbol symbol = Parse(text, index);
  Apply(symbol);
  return symbol.length;
}

size_t LabelMarkup::Apply(std::span<const int32_t> codes, size_t index) {
  const Symbol symbol = Parse(codes, index);
  Apply(symbol);
  return symbol.length;
}

void LabelMarkup::Apply(const Symbol& symbol) {
  // Styles are flags, not counters: after "[b][b][/b]" bold is off.
  const bool on = symbol.kind == Kind::StyleOn;
  switch (symbol.kind) {
    case Kind::None: return;
    case Kind::PushColour: colours_.push_back(symbol.colour); return;
    case Kind::PopColour:
      // A surplus "[-]" is ignored, so the base colour stays.
      if (colours_.size() > 1) colours_.pop_back();
      return;
    case Kind::StyleOn:
    case Kind::StyleOff:
      switch (symbol.style) {
        case Style::Bold: bold_ = on; break;
        case Style::Italic: italic_ = on; break;
        case Style::Underline: underline_ = on; break;
        case Style::Strike: strike_ = on; break;
      }
      return;
  }
}

void LabelMarkup::Reset() {
  // Shrinking to one element keeps the base colour at the bottom.
  colours_.resize(1);
  bold_ = italic_ = underline_ = strike_ = false;
}

}  // namespace engine
