/*
 * Lays out label text entry by entry, with Advance as the one source of widths for both wrapping
 * and measuring, so the two agree. Wrap keeps markup and assembles its result in a builder made by
 * the model, then counts the lines and cuts the surplus. Measure strips the markup first and sums
 * each line. Text is read through the UIText indexer, so the same code serves texts with and
 * without codes.
 */
#include "engine/ui/UITextLayout.h"

#include <algorithm>
#include <array>
#include <span>

#include "engine/ui/BMSymbol.h"

namespace engine {
namespace {

// The longest markup symbol ("[rrggbbaa]").
constexpr int32_t kLongestSymbol = 10;

}  // namespace

float UITextLayout::Advance(const UITextModel& model, int32_t code, const UITextSettings& settings) {
  // Giving 0 no width, not even spacingX, keeps a code point stored as a pair from being counted
  // twice.
  if (code == 0 || code == '\n') return 0.0f;
  const float size = static_cast<float>(settings.fontSize);
  if (settings.emoji) {
    if (const BMSymbol* symbol = model.GetSymbol(code)) return size * symbol->scale + settings.spacingX;
  }
  // Also the width of a code point for which the model has no symbol.
  return size * 0.5f + settings.spacingX;
}

LabelMarkup::Symbol UITextLayout::SymbolAt(const UIText& text, int32_t index) {
  if (index < 0 || text[index] != '[') return {};
  // The parser takes contiguous entries while the text offers only an indexer, so up to ten are
  // copied out. Near the end of the text n is smaller and the span stops there.
  std::array<int32_t, kLongestSymbol> window{};
  const int32_t n = std::min(kLongestSymbol, text.Length() - index);
  for (int32_t k = 0; k < n; ++k) window[static_cast<size_t>(k)] = text[index + k];
  return LabelMarkup::Parse(std::span<const int32_t>(window.data(), static_cast<size_t>(n)), 0);
}

UIWrapResult UITextLayout::Wrap(const UITextModel& model, const UIText& text, const UITextSettings& settings) {
  auto builder = model.MakeBuilder();
  const bool codes = text.HasCodes();
  // Without a width limit the loop still runs, since line breaks and maxLines apply all the same.
  const bool wrap = settings.maxWidth > 0.0f;
  float lineWidth = 0.0f;
  int32_t lastSpace = -1;   // builder index of the last space on the current line
  float afterSpace = 0.0f;  // width of what follows that space
  auto newLine = [&](float carried) {
    lineWidth = carried;
    lastSpace = -1;
    afterSpace = 0.0f;
  };

  const int32_t length = text.Length();
  for (int32_t i = 0; i < length;) {
    const int32_t ch = text[i];
    if (ch == '[') {
      const auto symbol = SymbolAt(text, i);
      if (symbol.length > 0) {
        // Symbols are copied without touching lineWidth, so they never cause a break. A bracket
        // that starts no symbol falls through and is laid out as an ordinary character.
        for (size_t k = 0; k < symbol.length; ++k) builder->Append(text[i + static_cast<int32_t>(k)]);
        i += static_cast<int32_t>(symbol.length);
        continue;
      }
    }
    ++i;
    if (ch == 0 && codes) continue;  // second half of a pair: the code point before it stands for both
    if (ch == '\n') {
      builder->Append(ch);
      newLine(0.0f);
      continue;
    }
    const float advance = Advance(model, ch, settings);
    // At size 16 each character takes 8, so with maxWidth 40 the text "ab cdef" overflows at "e"
    // (40 + 8). The space becomes the break, "cd" carries 16 to the new line, and "e" brings it to
    // 24. The lineWidth > 0 test lets an entry wider than the limit stand on an empty line instead
    // of leaving a blank line before it.
    if (wrap && lineWidth > 0.0f && lineWidth + advance > settings.maxWidth) {
      if (ch == ' ') {
        builder->Append('\n');
        newLine(0.0f);
        continue;
      }
      if (lastSpace >= 0) {
        builder->Set(lastSpace, '\n');
        newLine(afterSpace);
      }
      // Tested again because the carried word may still leave too little room: 32 carried plus an
      // emoji 16 wide passes 40.
      if (lineWidth > 0.0f && lineWidth + advance > settings.maxWidth) {
        builder->Append('\n');  // a word longer than the line breaks where it overflows
        newLine(0.0f);
      }
    }
    builder->Append(ch);
    lineWidth += advance;
    if (ch == ' ') {
      // Taken after the append, so it is the space's own index in the builder, which differs from
      // i once entries have been dropped.
      lastSpace = builder->Length() - 1;
      afterSpace = 0.0f;
    } else {
      afterSpace += advance;
    }
  }

  UIWrapResult result;
  result.text = builder->ToText(codes);
  result.lines = CountLines(*result.text);
  if (settings.maxLines > 0 && result.lines > settings.maxLines) {
    int32_t cut = -1;
    // Finds the break that ends the last allowed line. For "a\nb\nc" and maxLines 2 it stops at 3,
    // and the cut leaves "a\nb". The line count above the limit guarantees that this break exists.
    for (int n = 0; n < settings.maxLines; ++n) cut = result.text->IndexOf('\n', cut + 1);
    result.text = result.text->Substring(0, cut);
    result.lines = settings.maxLines;
    result.fits = false;
  }
  return result;
}

std::unique_ptr<UIText> UITextLayout::StripMarkup(const UIText& text) {
  // Used as a plain copy, since the source text is const.
  auto out = text.Substring(0, text.Length());
  int32_t at = out->IndexOf('[', 0);
  while (at >= 0) {
    const auto symbol = SymbolAt(*out, at);
    if (symbol.length > 0) {
      out = out->Remove(at, static_cast<int32_t>(symbol.length));
      // Searches from the same position, because the removal has moved the following text there
      // and another symbol may start at once.
      at = out->IndexOf('[', at);
    } else {
      at = out->IndexOf('[', at + 1);
    }
  }
  return out;
}

Vector2 UITextLayout::Measure(const UITextModel& model, const UIText& text, const UITextSettings& settings) {
  const auto plain = StripMarkup(text);
  const int32_t length = plain->Length();
  if (length == 0) return Vector2::zero;
  float widest = 0.0f;
  int lines = 0;
  int32_t start = 0;
  // The test includes length, so a trailing line break adds an empty last line, as in CountLines.
  while (start <= length) {
    int32_t end = plain->IndexOf('\n', start);
    if (end < 0) end = length;
    float width = 0.0f;
    // spacingX counts after the last character too: three characters at size 16 and spacing 2
    // measure 30.
    for (int32_t i = start; i < end; ++i) width += Advance(model, (*plain)[i], settings);
    widest = std::max(widest, width);
    ++lines;
    start = end + 1;
  }
  return {widest, TextHeight(lines, settings)};
}

int UITextLayout::CountLines(const UIText& text) {
  if (text.Length() == 0) return 0;
  int lines = 1;
  for (int32_t at = text.IndexOf('\n', 0); at >= 0; at = text.IndexOf('\n', at + 1)) ++lines;
  return lines;
}

float UITextLayout::TextHeight(int lines, const UITextSettings& settings) {
  if (lines <= 0) return 0.0f;
  // Spacing lies only between lines: 3 lines at size 16 with spacing 4 are 56 high.
  return static_cast<float>(lines * settings.fontSize + (lines - 1) * settings.spacingY);
}

}  // namespace engine
