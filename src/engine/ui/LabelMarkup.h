#pragma once
// Markup of label texts: colour codes and style tags, found at a text position and applied to a running state.
//
// "[rrggbb]" and "[rrggbbaa]" (hexadecimal, either case) push a colour, "[-]" pops it; "[b]", "[i]",
// "[u]", "[s]" switch bold, italic, underline and strike-through on and "[/b]", "[/i]", "[/u]", "[/s]"
// switch them off. Anything else, including a bracket that opens none of these, is plain text.
// Every symbol is ASCII, so the same answer holds for UTF-8 bytes, UTF-16 units or code points.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/Color32.h"

namespace engine {

class LabelMarkup {
 public:
  enum class Kind : uint8_t { None, PushColour, PopColour, StyleOn, StyleOff };
  enum class Style : uint8_t { Bold, Italic, Underline, Strike };

  // One symbol found at a position; length 0 (kind None) when no symbol starts there.
  struct Symbol {
    Kind kind = Kind::None;
    size_t length = 0;
    Color32 colour;  // for PushColour; "[rrggbb]" is opaque
    Style style = Style::Bold;  // for StyleOn and StyleOff
  };

  // What starts at index (index at or past the end answers no symbol).
  static Symbol Parse(std::u16string_view text, size_t index);
  static Symbol Parse(std::string_view text, size_t index);
  static Symbol Parse(std::span<const int32_t> codes, size_t index);
  static size_t SymbolLength(std::u16string_view text, size_t index) { return Parse(text, index).length; }
  static size_t SymbolLength(std::string_view text, size_t index) { return Parse(text, index).length; }
  static size_t SymbolLength(std::span<const int32_t> codes, size_t index) { return Parse(codes, index).length; }

  // Running state of a renderer or line wrapper walking a text: the colour stack starts with the
  // base colour (opaque white by default), which "[-]" never pops.
  LabelMarkup();
  explicit LabelMarkup(Color32 base);

  // Applies the symbol at index, if any, and answers its length (0 when the position is text).
  size_t Apply(std::u16string_view text, size_t index);
  size_t Apply(std::string_view text, size_t index);
  size_t Apply(std::span<const int32_t> codes, size_t index);
  void Apply(const Symbol& symbol);

  // Back to the base colour with every style off.
  void Reset();

  const Color32& CurrentColour() const { return colours_.back(); }
  size_t ColourDepth() const { return colours_.size() - 1; }
  bool Bold() const { return bold_; }
  bool Italic() const { return italic_; }
  bool Underline() const { return underline_; }
  bool Strike() const { return strike_; }

 private:
  std::vector<Color32> colours_;
  bool bold_ = false;
  bool italic_ = false;
  bool underline_ = false;
  bool strike_ = false;
};

}  // namespace engine
