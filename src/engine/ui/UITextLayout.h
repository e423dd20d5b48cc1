#pragma once
// Line wrapping, markup stripping and measuring of label texts on a fixed-advance font metric.
//
// The metric: every entry advances by fontSize x 0.5, an emoji symbol (emoji on, and the model has a
// symbol for the code point) by fontSize x the symbol's scale; spacingX is added after each of them.
// Markup symbols, line breaks and the 0 entries of a text with codes advance by nothing. A text of n
// lines is n x fontSize + (n - 1) x spacingY high.
#include <cstdint>
#include <memory>

#include "engine/math/Vector2.h"
#include "engine/ui/LabelMarkup.h"
#include "engine/ui/UITextModel.h"

namespace engine {

struct UITextSettings {
  int fontSize = 16;
  int spacingX = 0;
  int spacingY = 0;
  bool emoji = false;     // the text carries codes and emoji draw as symbols
  float maxWidth = 0.0f;  // lines wrap at this width; 0 or less: no wrapping
  int maxLines = 0;       // lines beyond this count are cut; 0: no limit
};

struct UIWrapResult {
  std::unique_ptr<UIText> text;
  int lines = 0;
  bool fits = true;  // false when lines were cut
};

class UITextLayout {
 public:
  // How far the entry moves the pen.
  static float Advance(const UITextModel& model, int32_t code, const UITextSettings& settings);
  // The markup symbol that starts at the position, read through the indexer (kind None when none).
  static LabelMarkup::Symbol SymbolAt(const UIText& text, int32_t index);

  // Wraps at the last space of an overlong line, or before the character that overflows when the
  // line has no space; a space where a line breaks is dropped. Markup is kept in place. Lines beyond
  // maxLines are cut off together with the break before them.
  static UIWrapResult Wrap(const UITextModel& model, const UIText& text, const UITextSettings& settings);
  // The text without its markup symbols.
  static std::unique_ptr<UIText> StripMarkup(const UIText& text);
  // Width of the widest line and height of all lines, markup not counted.
  static Vector2 Measure(const UITextModel& model, const UIText& text, const UITextSettings& settings);
  static int CountLines(const UIText& text);
  static float TextHeight(int lines, const UITextSettings& settings);
};

}  // namespace engine
