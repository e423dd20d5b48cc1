#pragma once
// The client's text model for the UI toolkit's labels: label texts are UnicodeTexts, wrapped lines are
// built with UnicodeTextBuilder, and emoji symbols come from the UnicodeParser table.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/ui/UITextModel.h"
#include "foundation/UnicodeText.h"
#include "foundation/UnicodeTextBuilder.h"

namespace Vantor::Emoji {

// A UnicodeText seen as a label text.
class UnicodeLabelText final : public engine::UIText {
 public:
  explicit UnicodeLabelText(UnicodeText text) : text_(std::move(text)) {}

  const UnicodeText& unicodeText() const { return text_; }

  int32_t Length() const override { return text_.Length(); }
  int32_t operator[](int32_t index) const override { return text_[index]; }
  std::unique_ptr<engine::UIText> Substring(int32_t start, int32_t length) const override;
  std::unique_ptr<engine::UIText> Remove(int32_t start, int32_t count) const override;
  int32_t IndexOf(int32_t code, int32_t start) const override { return text_.IndexOf(code, start); }
  void ToArabic(bool withCodes) override { text_.ToArabic(withCodes); }
  bool HasCodes() const override { return text_.HasCodes(); }
  const std::u16string& Utf16() const override { return text_.Text(); }

 private:
  UnicodeText text_;
};

// A UnicodeTextBuilder seen as the label wrapper's builder.
class UnicodeLabelTextBuilder final : public engine::UITextBuilder {
 public:
  int32_t Length() const override { return builder_.Length(); }
  void SetLength(int32_t length) override { builder_.SetLength(length); }
  int32_t operator[](int32_t index) const override { return builder_[index]; }
  void Set(int32_t index, int32_t value) override { builder_.Set(index, value); }
  void Append(int32_t value) override { builder_.Append(value); }
  void Append(std::u16string_view text) override { builder_.Append(text); }
  void Append(const engine::UIText& text) override;
  void Insert(int32_t index, std::u16string_view text) override { builder_.Insert(index, text); }
  std::unique_ptr<engine::UIText> ToText(bool withCodes) const override;

 private:
  UnicodeTextBuilder builder_;
};

class UnicodeTextModel final : public engine::UITextModel {
 public:
  std::unique_ptr<engine::UIText> MakeText(std::u16string_view text, bool withCodes) const override;
  std::unique_ptr<engine::UITextBuilder> MakeBuilder() const override;
  const engine::BMSymbol* GetSymbol(int32_t codePoint) const override;
};

// Makes UnicodeTextModel the labels' text model. The client start-up calls it once.
void InstallUnicodeTextModel();

}  // namespace Vantor::Emoji
