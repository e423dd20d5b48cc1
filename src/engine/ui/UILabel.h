#pragma once
// A text widget: its text goes through the installed text model (with codes when emoji support is
// on), is wrapped to the widget by its overflow mode, converted for right-to-left display when the
// label's own flag or the global one is set, and laid out as the glyphs it would draw.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color32.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UITextLayout.h"
#include "engine/ui/UITextModel.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class UILabel : public UIWidget {
 public:
  // ShrinkContent lowers the font size until the wrapped text fits the rectangle; ClampContent cuts
  // the lines that do not fit; ResizeFreely does not wrap and sizes the widget to the text;
  // ResizeHeight wraps at the width and sizes the height to the text. maxLineCount limits all four.
  enum class Overflow : uint8_t { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };

  // One drawn character: its code (a code point with emoji support, else a UTF-16 unit), where the
  // pen stood (x from the label's left edge, line from the top), the markup colour, and the emoji
  // symbol's sprite and scale when it draws as one.
  struct Glyph {
    int32_t code = 0;
    float x = 0.0f;
    int line = 0;
    Color32 colour;
    std::string symbol;
    float symbolScale = 0.0f;
  };

  // Called at every label's creation with the label and its current font name.
  using AwakeHook = std::function<void(UILabel& label, const std::string& font)>;
  static void SetAwakeHook(AwakeHook hook);

  // Right-to-left for every label (a right-to-left language is loaded).
  static inline bool globalArabic = false;

  UILabel() = default;
  ~UILabel() override = default;

  const std::string& text() const { return text_; }
  void SetText(std::string text);

  // The dynamic font's name and the bitmap font's name (empty: none); a bitmap font wins.
  const std::string& trueTypeFont() const { return trueTypeFont_; }
  void SetTrueTypeFont(std::string font);
  const std::string& bitmapFont() const { return bitmapFont_; }
  void SetBitmapFont(std::string font);
  const std::string& font() const { return bitmapFont_.empty() ? trueTypeFont_ : bitmapFont_; }

  int fontSize() const { return fontSize_; }
  // At least 1.
  void SetFontSize(int size);
  Overflow overflowMethod() const { return overflow_; }
  void SetOverflowMethod(Overflow overflow);
  // 0: no limit.
  int maxLineCount() const { return maxLineCount_; }
  void SetMaxLineCount(int lines);
  int spacingX() const { return spacingX_; }
  int spacingY() const { return spacingY_; }
  void SetSpacing(int x, int y);

  bool supportEmoji() const { return supportEmoji_; }
  void SetSupportEmoji(bool on);
  // The label's own right-to-left flag.
  bool arabic() const { return arabic_; }
  void SetArabic(bool on);
  bool isRightToLeft() const { return arabic_ || globalArabic; }

  // The results below are brought up to date first when anything they depend on changed.
  const UIText& processed();
  std::string processedText();
  int finalFontSize();
  int lineCount();
  Vector2 printedSize();
  const std::vector<Glyph>& glyphs();

  // Wraps, converts and lays out the text now.
  void ProcessText();
  void MarkAsChanged() { dirty_ = true; }

  void Awake() override;
  void LateUpdate() override;
  // Fields of UIWidget and "text", "trueTypeFont" and "bitmapFont" (a name or a font reference),
  // "fontSize", "overflowMethod" (0..3),
  // "maxLineCount", "spacingX", "spacingY", "supportEmoji", "arabic".
  void ReadSavedFields(const SavedFields& fields) override;

 protected:
  void OnDimensionsChanged() override { dirty_ = true; }

 private:
  void EnsureProcessed();
  UIWrapResult WrapToFit(const UITextModel& model, const UIText& source, UITextSettings& settings) const;
  void LayOutGlyphs(const UITextModel& model, const UITextSettings& settings);

  std::string text_;
  std::string trueTypeFont_;
  std::string bitmapFont_;
  int fontSize_ = 16;
  Overflow overflow_ = Overflow::ShrinkContent;
  int maxLineCount_ = 0;
  int spacingX_ = 0;
  int spacingY_ = 0;
  bool supportEmoji_ = false;
  bool arabic_ = false;

  bool dirty_ = true;
  bool processing_ = false;
  bool processedGlobalArabic_ = false;
  std::unique_ptr<UIText> processed_;
  int finalFontSize_ = 16;
  int lines_ = 0;
  Vector2 printed_;
  std::vector<Glyph> glyphs_;
};

}  // namespace engine
