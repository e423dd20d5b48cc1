#pragma once
// The text model labels read their text through: a text with an indexer, a builder for wrapped lines,
// and the emoji symbol lookup. The client installs its own model; the plain one serves until then.
//
// Positions count entries: UTF-16 units for a text without codes, code points (one entry per UTF-16
// unit, 0 for the second half of a pair) for a text with codes. The plain model has no codes and no
// symbols: it keeps UTF-16 units whatever withCodes says.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class BMSymbol;

// One label text as the line wrapper, measurer and renderer see it.
class UIText {
 public:
  virtual ~UIText() = default;

  virtual int32_t Length() const = 0;
  // The entry at the position; 0 outside the text.
  virtual int32_t operator[](int32_t index) const = 0;
  // A copy cut to `length` entries from `start` (whole when length is not below Length).
  virtual std::unique_ptr<UIText> Substring(int32_t start, int32_t length) const = 0;
  // A copy with `count` entries removed at `start`.
  virtual std::unique_ptr<UIText> Remove(int32_t start, int32_t count) const = 0;
  // The first position at or after start whose entry equals code, or -1.
  virtual int32_t IndexOf(int32_t code, int32_t start) const = 0;
  // Converts the runs between markup symbols for right-to-left display, in place.
  virtual void ToArabic(bool withCodes) = 0;
  virtual bool HasCodes() const = 0;
  virtual const std::u16string& Utf16() const = 0;
};

// The list of values (code points or UTF-16 units) the line wrapper assembles wrapped text from.
class UITextBuilder {
 public:
  virtual ~UITextBuilder() = default;

  virtual int32_t Length() const = 0;
  // Cuts the list to a smaller length; a larger one changes nothing.
  virtual void SetLength(int32_t length) = 0;
  virtual int32_t operator[](int32_t index) const = 0;
  virtual void Set(int32_t index, int32_t value) = 0;
  virtual void Append(int32_t value) = 0;
  // Every UTF-16 unit as its own value.
  virtual void Append(std::u16string_view text) = 0;
  // The text's codes when it has them, else its units.
  virtual void Append(const UIText& text) = 0;
  virtual void Insert(int32_t index, std::u16string_view text) = 0;
  // A new text of the values (as code points with codes, else as UTF-16 units), parsed with withCodes.
  virtual std::unique_ptr<UIText> ToText(bool withCodes) const = 0;
};

class UITextModel {
 public:
  virtual ~UITextModel() = default;

  virtual std::unique_ptr<UIText> MakeText(std::u16string_view text, bool withCodes) const = 0;
  virtual std::unique_ptr<UITextBuilder> MakeBuilder() const = 0;
  // The emoji symbol of the code point, or null. Valid until the emoji table changes.
  virtual const BMSymbol* GetSymbol(int32_t codePoint) const = 0;

  // The installed model, or the plain one. Main thread only.
  static const UITextModel& Current();
  // Null goes back to the plain model.
  static void Install(std::shared_ptr<const UITextModel> model);
  static const UITextModel& Plain();
};

}  // namespace engine
