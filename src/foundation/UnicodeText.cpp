/*
 * Keeps a UTF-16 text and an optional list of codes beside it. Parsing derives the codes from the
 * text; Substring and Remove go the other way on a copy, cutting its codes and rebuilding its text
 * through ToText. Length, indexing and IndexOf read the codes when they are present, so the
 * positions given to a cut or a search refer to that list and not to the text.
 */
#include "foundation/UnicodeText.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/text/RtlShaper.h"
#include "engine/text/Utf8.h"
#include "engine/ui/LabelMarkup.h"

namespace Vantor::Emoji {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One entry per unit keeps code positions equal to the positions of the text just parsed. The
// units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 at the first position.
std::vector<int32_t> DeriveCodes(std::u16string_view text) {
  std::vector<int32_t> codes(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // The bounds test comes before the look at the next unit. A lone surrogate fails both branches
    // and keeps the 0 it was filled with.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      codes[i] = 0x10000 + ((static_cast<int32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;  // the second unit keeps its 0
    } else if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
      codes[i] = unit;
    }
  }
  return codes;
}

// Clamps a cut of `count` entries at `start` to a text of `length` entries.
void ClampRange(int32_t length, int32_t& start, int32_t& count) {
  // start goes first because the room left for count depends on it: in a text of 5, start 4 and
  // count 3 become 4 and 1. A negative start moves to 0 without shortening count.
  start = std::clamp(start, 0, length);
  count = std::clamp(count, 0, length - start);
}

}  // namespace

UnicodeText UnicodeText::FromUtf8(std::string_view text, bool withCodes) {
  UnicodeText result;
  result.ParseUtf8(text, withCodes);
  return result;
}

void UnicodeText::Parse(std::u16string_view text, bool withCodes) {
  text_.assign(text);
  if (withCodes) {
    codes_ = DeriveCodes(text_);
  } else {
    // A list left over from an earlier text would still decide Length and indexing.
    codes_.reset();
  }
}

void UnicodeText::ParseUtf8(std::string_view text, bool withCodes) { Parse(engine::Utf8::ToUtf16(text), withCodes); }

std::string UnicodeText::Utf8() const { return engine::Utf8::FromUtf16(text_); }

int32_t UnicodeText::Length() const {
  return static_cast<int32_t>(codes_ ? codes_->size() : text_.size());
}

int32_t UnicodeText::operator[](int32_t index) const {
  if (index < 0 || index >= Length()) return 0;
  const auto at = static_cast<size_t>(index);
  return codes_ ? (*codes_)[at] : static_cast<int32_t>(text_[at]);
}

std::u16string UnicodeText::ToText(std::span<const int32_t> values, bool asCodePoints) {
  std::u16string text;
  text.reserve(values.size());
  for (const int32_t value : values) {
    if (!asCodePoints) {
      text.push_back(static_cast<char16_t>(static_cast<uint32_t>(value) & 0xFFFF));
      continue;
    }
    if (value < 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      engine::Log::Error("UnicodeText.ToText: invalid code point " + std::to_string(value));
      continue;
    }
    if (value >= 0x10000) {
      // The reverse of DeriveCodes: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D and
      // whose low ten bits 0x200 give DE00.
      const int32_t v = value - 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(value));
    }
  }
  return text;
}

UnicodeText UnicodeText::Substring(int32_t start, int32_t length) const {
  UnicodeText copy(*this);
  // start plays no part here: Substring(2, 5) of a text with five entries returns all five.
  if (length >= Length()) return copy;
  ClampRange(Length(), start, length);
  if (codes_) {
    copy.codes_->assign(codes_->begin() + start, codes_->begin() + start + length);
    // A pair kept whole has two codes but three units in the rebuilt text, D83D DE00 0000, so code
    // positions must not be used to index the text of such a copy.
    copy.text_ = ToText(*copy.codes_, true);
  } else {
    copy.text_ = text_.substr(static_cast<size_t>(start), static_cast<size_t>(length));
  }
  return copy;
}

UnicodeText UnicodeText::Remove(int32_t start, int32_t count) const {
  UnicodeText copy(*this);
  ClampRange(Length(), start, count);
  if (codes_) {
    // A pair's symbol lives in its first entry alone: removing that entry removes the symbol and
    // leaves the 0, while removing only the second keeps the symbol.
    copy.codes_->erase(copy.codes_->begin() + start, copy.codes_->begin() + start + count);
    copy.text_ = ToText(*copy.codes_, true);
  } else {
    copy.text_.erase(static_cast<size_t>(start), static_cast<size_t>(count));
  }
  return copy;
}

int32_t UnicodeText::IndexOf(int32_t code, int32_t start) const {
  const int32_t length = Length();
  for (int32_t i = std::max(start, 0); i < length; ++i) {
    // With codes, a search for 0 can stop at the second half of a pair.
    if ((*this)[i] == code) return i;
  }
  return -1;
}

void UnicodeText::ToArabic(bool withCodes) {
  const std::u16string_view plain = text_;
  std::u16string result;
  result.reserve(plain.size());
  size_t runStart = 0;
  size_t i = 0;
  while (i < plain.size()) {
    const size_t symbol = engine::LabelMarkup::SymbolLength(plain, i);
    if (symbol == 0) {
      ++i;
      continue;
    }
    // The run before the symbol is converted first, so the output keeps the order of the input.
    // Between two adjacent symbols the run is empty.
    result += engine::RtlShaper::Convert(plain.substr(runStart, i - runStart));
    result += plain.substr(i, symbol);
    i += symbol;
    runStart = i;
  }
  result += engine::RtlShaper::Convert(plain.substr(runStart));
  // The old codes describe the text before conversion, so they are replaced or dropped. A text
  // without codes gains none, even when withCodes is true.
  if (codes_) {
    Parse(result, withCodes);
  } else {
    text_ = std::move(result);
  }
}

}  // namespace Vantor::Emoji
