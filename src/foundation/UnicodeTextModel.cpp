/*
 * Adapts UnicodeText, its builder and the emoji table to the toolkit's label interfaces. Once
 * InstallUnicodeTextModel has run, the model makes the texts and builders, and each cut or
 * finished builder yields a new UnicodeLabelText owned by the caller.
 */
#include "foundation/UnicodeTextModel.h"

#include "foundation/UnicodeParser.h"

namespace Vantor::Emoji {

std::unique_ptr<engine::UIText> UnicodeLabelText::Substring(int32_t start, int32_t length) const {
  return std::make_unique<UnicodeLabelText>(text_.Substring(start, length));
}

std::unique_ptr<engine::UIText> UnicodeLabelText::Remove(int32_t start, int32_t count) const {
  return std::make_unique<UnicodeLabelText>(text_.Remove(start, count));
}

void UnicodeLabelTextBuilder::Append(const engine::UIText& text) {
  // Another UIText implementation has no UnicodeText to hand over, so its entries are read through
  // the interface and appended one value at a time. Both ways preserve whatever codes the source
  // exposes.
  if (const auto* unicode = dynamic_cast<const UnicodeLabelText*>(&text)) {
    builder_.Append(unicode->unicodeText());
    return;
  }
  for (int32_t i = 0; i < text.Length(); ++i) builder_.Append(text[i]);
}

std::unique_ptr<engine::UIText> UnicodeLabelTextBuilder::ToText(bool withCodes) const {
  return std::make_unique<UnicodeLabelText>(builder_.ToUnicodeText(withCodes));
}

std::unique_ptr<engine::UIText> UnicodeTextModel::MakeText(std::u16string_view text, bool withCodes) const {
  return std::make_unique<UnicodeLabelText>(UnicodeText(text, withCodes));
}

std::unique_ptr<engine::UITextBuilder> UnicodeTextModel::MakeBuilder() const {
  return std::make_unique<UnicodeLabelTextBuilder>();
}

const engine::BMSymbol* UnicodeTextModel::GetSymbol(int32_t codePoint) const {
  return UnicodeParser::GetSymbol(codePoint);
}

void InstallUnicodeTextModel() { engine::UITextModel::Install(std::make_shared<const UnicodeTextModel>()); }

}  // namespace Vantor::Emoji
