/*
 * Collects values in one flat list that may hold UTF-16 units or whole code points; the list does
 * not record which. The choice falls in ToUnicodeText, where withCodes decides how each value is
 * read, so callers must append in the form they later ask for.
 */
#include "foundation/UnicodeTextBuilder.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/text/Utf8.h"

namespace Vantor::Emoji {

void UnicodeTextBuilder::SetLength(int32_t length) {
  if (length < Length()) values_.resize(static_cast<size_t>(std::max(length, 0)));
}

int32_t UnicodeTextBuilder::operator[](int32_t index) const {
  return index >= 0 && index < Length() ? values_[static_cast<size_t>(index)] : 0;
}

void UnicodeTextBuilder::Set(int32_t index, int32_t value) {
  if (index < 0 || index >= Length()) {
    engine::Log::Error("UnicodeTextBuilder.Set: index " + std::to_string(index) + " outside length " +
                       std::to_string(Length()));
    return;
  }
  values_[static_cast<size_t>(index)] = value;
}

void UnicodeTextBuilder::Append(std::u16string_view text) { values_.insert(values_.end(), text.begin(), text.end()); }

void UnicodeTextBuilder::Append(std::string_view utf8) { Append(engine::Utf8::ToUtf16(utf8)); }

void UnicodeTextBuilder::Append(int32_t value) { values_.push_back(value); }

void UnicodeTextBuilder::Append(const UnicodeText& text) {
  if (const auto* codes = text.Codes()) {
    // Copying the codes keeps an emoji as one value followed by its 0, where the text branch would
    // add two surrogates.
    values_.insert(values_.end(), codes->begin(), codes->end());
  } else {
    Append(std::u16string_view(text.Text()));
  }
}

void UnicodeTextBuilder::Insert(int32_t index, std::u16string_view text) {
  // An index equal to Length is allowed and appends.
  if (index < 0 || index > Length()) {
    engine::Log::Error("UnicodeTextBuilder.Insert: index " + std::to_string(index) + " outside 0.." +
                       std::to_string(Length()));
    return;
  }
  values_.insert(values_.begin() + index, text.begin(), text.end());
}

void UnicodeTextBuilder::Insert(int32_t index, std::string_view utf8) { Insert(index, engine::Utf8::ToUtf16(utf8)); }

UnicodeText UnicodeTextBuilder::ToUnicodeText(bool withCodes) const {
  // With codes, 0x1F600 becomes the pair D83D DE00, but surrogates appended as separate units are
  // skipped by ToText. Without codes, such units pass through unchanged, while 0x1F600 is cut to
  // 0xF600.
  return UnicodeText(UnicodeText::ToText(values_, withCodes), withCodes);
}

}  // namespace Vantor::Emoji
