#pragma once
// Label text that can carry one code point per UTF-16 position, so emoji outside the basic plane
// are measured, wrapped and drawn as single symbols.
//
// The text is kept in UTF-16 (positions count UTF-16 units); UTF-8 goes in and out through
// FromUtf8/ParseUtf8 and Utf8. With codes, the entry of a unit that starts a surrogate pair holds
// the pair's code point, the entry of its second unit (and of an unpaired surrogate) holds 0, and
// every other entry the unit's value. Texts rebuilt from codes therefore hold U+0000 where a pair's
// second half was; lengths are explicit everywhere, so such texts stay whole.
//
// Positions outside the text are clamped: reads past the end answer 0, cuts and removals keep
// within the text, and a search from past the end finds nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vantor::Emoji {

class UnicodeText {
 public:
  UnicodeText() = default;
  UnicodeText(std::u16string_view text, bool withCodes) { Parse(text, withCodes); }
  static UnicodeText FromUtf8(std::string_view text, bool withCodes);

  // Stores the text; with codes derives them (an empty list for the empty text), else drops them.
  void Parse(std::u16string_view text, bool withCodes);
  void ParseUtf8(std::string_view text, bool withCodes);

  const std::u16string& Text() const { return text_; }
  std::string Utf8() const;
  bool HasCodes() const { return codes_.has_value(); }
  // The codes, or null when the text carries none.
  const std::vector<int32_t>* Codes() const { return codes_ ? &*codes_ : nullptr; }

  // Entries of the codes when present, else UTF-16 units of the text.
  int32_t Length() const;
  // The code or the unit at the position; 0 outside the text.
  int32_t operator[](int32_t index) const;

  // Each value as its UTF-16 form (asCodePoints: 0 gives U+0000; surrogates, negative values and
  // values above U+10FFFF are logged and skipped) or as one unit of its low 16 bits.
  static std::u16string ToText(std::span<const int32_t> values, bool asCodePoints);

  // A copy cut to `length` entries from `start`; the copy stays whole when length is not below
  // Length. With codes, the cut is made on them and the text is rebuilt from them.
  UnicodeText Substring(int32_t start, int32_t length) const;
  // A copy with `count` entries removed at `start` (on the codes, with the text rebuilt, when present).
  UnicodeText Remove(int32_t start, int32_t count) const;
  // The first position at or after start whose entry equals code, or -1.
  int32_t IndexOf(int32_t code, int32_t start) const;

  // Converts the plain runs between markup symbols for right-to-left display, one run at a time,
  // and leaves the symbols unchanged and in place. Codes present before are derived again with
  // withCodes.
  void ToArabic(bool withCodes);

 private:
  std::u16string text_;
  std::optional<std::vector<int32_t>> codes_;
};

}  // namespace Vantor::Emoji
