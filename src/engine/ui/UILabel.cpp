/*
 * Turns a label's string into wrapped text and positioned glyphs, on demand. Setters store a value
 * and mark the label dirty; the work is done in ProcessText, reached from LateUpdate or from the
 * result getters through EnsureProcessed. One settings object runs through that path: WrapToFit
 * writes the font size and limits it settled on, and measuring and glyph layout then read them.
 */
#include "engine/ui/UILabel.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Font.h"
#include "engine/assets/SavedFields.h"
#include "engine/text/Utf8.h"
#include "engine/ui/BMSymbol.h"
#include "engine/ui/LabelMarkup.h"

namespace engine {
namespace {

UILabel::AwakeHook& Hook() {
  static UILabel::AwakeHook hook;
  return hook;
}

// Whole lines of the settings' size that fit in the height; at least one.
int LinesFitting(int height, const UITextSettings& settings) {
  // Spacing lies between lines and not after the last, so one spacing is added to the height
  // before dividing: size 16 with spacing 2 gives 52 / 18 = 2 lines at height 50 and 54 / 18 = 3
  // at height 52. The step stays at 1 or more because a negative spacing could bring it to zero.
  const int step = std::max(settings.fontSize + settings.spacingY, 1);
  return std::max((height + settings.spacingY) / step, 1);
}

// The tolerance keeps float noise from adding a unit: 40.00005 gives 40, while 40.2 gives 41.
int CeilToSize(float value) { return static_cast<int>(std::ceil(value - 1e-4f)); }

// A font field holds a name or a font asset reference.
std::string FontName(const SavedFields& fields, std::string_view name, const std::string& fallback) {
  const nlohmann::json* value = fields.Find(name);
  // A missing field keeps the current font, but a reference that yields no font gives an empty
  // name and so clears it.
  if (value == nullptr) return fallback;
  if (value->is_string()) return value->get<std::string>();
  const auto font = fields.GetAsset<Font>(name);
  return font != nullptr ? font->name() : std::string();
}

}  // namespace

void UILabel::SetAwakeHook(AwakeHook hook) { Hook() = std::move(hook); }

void UILabel::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  dirty_ = true;
}

void UILabel::SetTrueTypeFont(std::string font) {
  if (font == trueTypeFont_) return;
  trueTypeFont_ = std::move(font);
  dirty_ = true;
}

void UILabel::SetBitmapFont(std::string font) {
  if (font == bitmapFont_) return;
  bitmapFont_ = std::move(font);
  dirty_ = true;
}

void UILabel::SetFontSize(int size) {
  size = std::max(size, 1);
  if (size == fontSize_) return;
  fontSize_ = size;
  dirty_ = true;
}

void UILabel::SetOverflowMethod(Overflow overflow) {
  if (overflow == overflow_) return;
  overflow_ = overflow;
  dirty_ = true;
}

void UILabel::SetMaxLineCount(int lines) {
  lines = std::max(lines, 0);
  if (lines == maxLineCount_) return;
  maxLineCount_ = lines;
  dirty_ = true;
}

void UILabel::SetSpacing(int x, int y) {
  if (x == spacingX_ && y == spacingY_) return;
  spacingX_ = x;
  spacingY_ = y;
  dirty_ = true;
}

void UILabel::SetSupportEmoji(bool on) {
  if (on == supportEmoji_) return;
  supportEmoji_ = on;
  dirty_ = true;
}

void UILabel::SetArabic(bool on) {
  if (on == arabic_) return;
  arabic_ = on;
  dirty_ = true;
}

const UIText& UILabel::processed() {
  EnsureProcessed();
  return *processed_;
}

std::string UILabel::processedText() { return Utf8::FromUtf16(processed().Utf16()); }

int UILabel::finalFontSize() {
  EnsureProcessed();
  return finalFontSize_;
}

int UILabel::lineCount() {
  EnsureProcessed();
  return lines_;
}

Vector2 UILabel::printedSize() {
  EnsureProcessed();
  return printed_;
}

const std::vector<UILabel::Glyph>& UILabel::glyphs() {
  EnsureProcessed();
  return glyphs_;
}

void UILabel::EnsureProcessed() {
  // globalArabic is a plain static that marks no label dirty when it changes, so the value used in
  // the last pass is compared instead.
  if (dirty_ || processed_ == nullptr || processedGlobalArabic_ != globalArabic) ProcessText();
}

UIWrapResult UILabel::WrapToFit(const UITextModel& model, const UIText& source, UITextSettings& settings) const {
  switch (overflow_) {
    case Overflow::ResizeFreely:
      settings.maxWidth = 0.0f;
      return UITextLayout::Wrap(model, source, settings);
    case Overflow::ResizeHeight:
      return UITextLayout::Wrap(model, source, settings);
    case Overflow::ClampContent: {
      const int fit = LinesFitting(height(), settings);
      // The tighter limit wins: a maxLineCount of 5 with room for 3 lines gives 3, and 0 leaves
      // the height alone to decide.
      settings.maxLines = maxLineCount_ > 0 ? std::min(maxLineCount_, fit) : fit;
      return UITextLayout::Wrap(model, source, settings);
    }
    case Overflow::ShrinkContent:
      break;
  }
  // Tries sizes downwards and wraps afresh at each, so the first one that fits is the largest. A
  // long text in a small widget can thus cost up to fontSize - 1 wraps. Size 1 is left to the code
  // below, which cuts lines instead of rejecting the result.
  for (int size = fontSize_; size > 1; --size) {
    settings.fontSize = size;
    UIWrapResult result = UITextLayout::Wrap(model, source, settings);
    if (result.fits && UITextLayout::TextHeight(result.lines, settings) <= static_cast<float>(height()))
      return result;
  }
  // Even the smallest size does not fit: cut what overflows at that size.
  settings.fontSize = 1;
  const int fit = LinesFitting(height(), settings);
  // During the search maxLines held maxLineCount alone; here the height limits it too.
  settings.maxLines = maxLineCount_ > 0 ? std::min(maxLineCount_, fit) : fit;
  return UITextLayout::Wrap(model, source, settings);
}

void UILabel::ProcessText() {
  if (processing_) return;  // resizing below marks the label changed again
  processing_ = true;

  const UITextModel& model = UITextModel::Current();
  const auto source = model.MakeText(Utf8::ToUtf16(text_), supportEmoji_);
  UITextSettings settings;
  settings.fontSize = fontSize_;
  settings.spacingX = spacingX_;
  settings.spacingY = spacingY_;
  settings.emoji = supportEmoji_;
  settings.maxWidth = static_cast<float>(width());
  settings.maxLines = maxLineCount_;

  UIWrapResult wrapped = WrapToFit(model, *source, settings);
  // Conversion follows wrapping, so lines break where the logical text breaks.
  if (isRightToLeft()) wrapped.text->ToArabic(supportEmoji_);
  // Must be stored before LayOutGlyphs, which reads processed_ and does not take the text as an
  // argument.
  processed_ = std::move(wrapped.text);
  lines_ = wrapped.lines;
  finalFontSize_ = settings.fontSize;
  printed_ = UITextLayout::Measure(model, *processed_, settings);
  LayOutGlyphs(model, settings);

  if (overflow_ == Overflow::ResizeFreely) {
    SetDimensions(CeilToSize(printed_.x), CeilToSize(printed_.y));
  } else if (overflow_ == Overflow::ResizeHeight) {
    SetHeight(CeilToSize(printed_.y));
  }
  processedGlobalArabic_ = globalArabic;
  // Cleared only after the resize, because OnDimensionsChanged sets dirty_; the other way round, a
  // label that had just sized itself would be processed again.
  dirty_ = false;
  processing_ = false;
}

void UILabel::LayOutGlyphs(const UITextModel& model, const UITextSettings& settings) {
  glyphs_.clear();
  const UIText& text = *processed_;
  const bool codes = text.HasCodes();
  LabelMarkup markup;
  float x = 0.0f;
  int line = 0;
  const int32_t length = text.Length();
  // The body advances i: by the whole length of a markup symbol, else by one. A '[' that starts no
  // symbol therefore falls through and becomes an ordinary glyph.
  for (int32_t i = 0; i < length;) {
    const int32_t ch = text[i];
    if (ch == '[') {
      const auto symbol = UITextLayout::SymbolAt(text, i);
      if (symbol.length > 0) {
        markup.Apply(symbol);
        i += static_cast<int32_t>(symbol.length);
        continue;
      }
    }
    ++i;
    // A zero is dropped only when the text has codes; otherwise it gets a glyph like other values.
    if (ch == 0 && codes) continue;
    // A line break resets the pen but not the markup, so a colour opened on one line carries on to
    // the next.
    if (ch == '\n') {
      ++line;
      x = 0.0f;
      continue;
    }
    Glyph glyph;
    glyph.code = ch;
    glyph.x = x;
    glyph.line = line;
    glyph.colour = markup.CurrentColour();
    // With emoji support the table alone decides: no other symbol matching takes place.
    if (supportEmoji_) {
      if (const BMSymbol* symbol = model.GetSymbol(ch)) {
        glyph.symbol = symbol->spriteName;
        glyph.symbolScale = symbol->scale;
      }
    }
    glyphs_.push_back(std::move(glyph));
    // The pen moves after the glyph is stored, so advances of 10 and 12 put three glyphs at 0, 10
    // and 22.
    x += UITextLayout::Advance(model, ch, settings);
  }
}

void UILabel::Awake() {
  // The hook gets a mutable label and may change it, for instance its font; the label is marked
  // dirty afterwards whatever the hook did.
  if (const AwakeHook& hook = Hook()) hook(*this, font());
  dirty_ = true;
}

void UILabel::LateUpdate() {
  if (dirty_ || processedGlobalArabic_ != globalArabic) ProcessText();
}

void UILabel::ReadSavedFields(const SavedFields& fields) {
  UIWidget::ReadSavedFields(fields);
  text_ = fields.GetString("text", text_);
  trueTypeFont_ = FontName(fields, "trueTypeFont", trueTypeFont_);
  bitmapFont_ = FontName(fields, "bitmapFont", bitmapFont_);
  // Font size and line count go through their setters for the lower bounds of 1 and 0; the other
  // fields are stored as read.
  SetFontSize(fields.GetInt("fontSize", fontSize_));
  const int overflow = fields.GetInt("overflowMethod", static_cast<int>(overflow_));
  if (overflow >= 0 && overflow <= 3) overflow_ = static_cast<Overflow>(overflow);
  SetMaxLineCount(fields.GetInt("maxLineCount", maxLineCount_));
  spacingX_ = fields.GetInt("spacingX", spacingX_);
  spacingY_ = fields.GetInt("spacingY", spacingY_);
  supportEmoji_ = fields.GetBool("supportEmoji", supportEmoji_);
  arabic_ = fields.GetBool("arabic", arabic_);
  dirty_ = true;
}

}  // namespace engine
