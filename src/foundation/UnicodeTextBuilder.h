#pragma once
// List of code points or UTF-16 units from which the label line wrapper assembles wrapped text.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/UnicodeText.h"

namespace Vantor::Emoji {

class UnicodeTextBuilder {
 public:
  int32_t Length() const { return static_cast<int32_t>(values_.size()); }
  // Cuts the list to a smaller length (negative gives 0); a larger one changes nothing.
  void SetLength(int32_t length);

  // The value at the position; 0 outside the list.
  int32_t operator[](int32_t index) const;
  // Writes outside the list are refused with an error log line.
  void Set(int32_t index, int32_t value);

  // Every UTF-16 unit as its own value: surrogate pairs are not combined.
  void Append(std::u16string_view text);
  void Append(std::string_view utf8);
  void Append(int32_t value);
  // The codes when present, else the text unit by unit.
  void Append(const UnicodeText& text);

  // The units inserted one by one at index, index + 1, …; an index outside 0 … Length is
  // refused with an error log line.
  void Insert(int32_t index, std::u16string_view text);
  void Insert(int32_t index, std::string_view utf8);

  // A new text of ToText(values, withCodes) parsed with withCodes.
  UnicodeText ToUnicodeText(bool withCodes) const;

  const std::vector<int32_t>& Values() const { return values_; }

 private:
  std::vector<int32_t> values_;
};

}  // namespace Vantor::Emoji
