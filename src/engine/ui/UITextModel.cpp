/*
 * Supplies the fallback text model, which works on bare UTF-16 units, and holds the slot for an
 * installed one. The model makes texts and builders; a builder gathers values and turns them into
 * a new text. Substring and Remove return fresh copies, while ToArabic rewrites its own text.
 * Out-of-range positions are clamped, ignored or read as 0, so callers can probe past the ends.
 */
#include "engine/ui/UITextModel.h"

#include <algorithm>
#include <vector>

#include "engine/text/RtlShaper.h"
#include "engine/ui/LabelMarkup.h"

namespace engine {
namespace {

// Start is clamped first because the room left for count depends on it. With length 5, start 3 and
// count 9 become 3 and 2; a negative start moves to 0 without shortening count.
void Clamp(int32_t length, int32_t& start, int32_t& count) {
  start = std::clamp(start, 0, length);
  count = std::clamp(count, 0, length - start);
}

class PlainText final : public UIText {
 public:
  explicit PlainText(std::u16string text) : text_(std::move(text)) {}

  int32_t Length() const override { return static_cast<int32_t>(text_.size()); }
  int32_t operator[](int32_t index) const override {
    return index >= 0 && index < Length() ? static_cast<int32_t>(text_[static_cast<size_t>(index)]) : 0;
  }
  std::unique_ptr<UIText> Substring(int32_t start, int32_t length) const override {
    if (length >= Length()) return std::make_unique<PlainText>(text_);
    Clamp(Length(), start, length);
    return std::make_unique<PlainText>(text_.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
  }
  std::unique_ptr<UIText> Remove(int32_t start, int32_t count) const override {
    Clamp(Length(), start, count);
    std::u16string copy = text_;
    copy.erase(static_cast<size_t>(start), static_cast<size_t>(count));
    return std::make_unique<PlainText>(std::move(copy));
  }
  int32_t IndexOf(int32_t code, int32_t start) const override {
    // A start past the end skips the loop and gives -1, so callers can go on from a match with at
    // + 1 even at the last entry.
    for (int32_t i = std::max(start, 0); i < Length(); ++i)
      if ((*this)[i] == code) return i;
    return -1;
  }
  void ToArabic(bool /*withCodes*/) override {
    // This view points into text_, so the result is built separately and replaces text_ only at
    // the end.
    const std::u16string_view plain = text_;
    std::u16string result;
    result.reserve(plain.size());
    size_t runStart = 0;
    size_t i = 0;
    while (i < plain.size()) {
      // Symbols must reach the result unchanged, so they split the text into runs converted one by
      // one. In "ab[ff0000ff]cd" the symbol at 2 is 10 long: "ab" is converted, the symbol copied,
      // and runStart becomes 12.
      const size_t symbol = LabelMarkup::SymbolLength(plain, i);
      if (symbol == 0) {
        ++i;
        continue;
      }
      result += RtlShaper::Convert(plain.substr(runStart, i - runStart));
      result += plain.substr(i, symbol);
      i += symbol;
      runStart = i;
    }
    // Converts the run after the last symbol, or the whole text when it has none.
    result += RtlShaper::Convert(plain.substr(runStart));
    text_ = std::move(result);
  }
  bool HasCodes() const override { return false; }
  const std::u16string& Utf16() const override { return text_; }

 private:
  std::u16string text_;
};

class PlainBuilder final : public UITextBuilder {
 public:
  int32_t Length() const override { return static_cast<int32_t>(values_.size()); }
  void SetLength(int32_t length) override {
    // A negative length empties the list.
    if (length < Length()) values_.resize(static_cast<size_t>(std::max(length, 0)));
  }
  int32_t operator[](int32_t index) const override {
    return index >= 0 && index < Length() ? values_[static_cast<size_t>(index)] : 0;
  }
  void Set(int32_t index, int32_t value) override {
    if (index >= 0 && index < Length()) values_[static_cast<size_t>(index)] = value;
  }
  void Append(int32_t value) override { values_.push_back(value); }
  void Append(std::u16string_view text) override { values_.insert(values_.end(), text.begin(), text.end()); }
  void Append(const UIText& text) override {
    // Reads through the indexer, so it takes whatever entries the given text exposes, including
    // the 0 entries of one with codes.
    for (int32_t i = 0; i < text.Length(); ++i) values_.push_back(text[i]);
  }
  void Insert(int32_t index, std::u16string_view text) override {
    // An index equal to the length is allowed and appends.
    if (index < 0 || index > Length()) return;
    values_.insert(values_.begin() + index, text.begin(), text.end());
  }
  std::unique_ptr<UIText> ToText(bool /*withCodes*/) const override {
    std::u16string text;
    text.reserve(values_.size());
    // Values taken from plain texts are at most 0xFFFF and pass unchanged; of a larger value only
    // the low 16 bits remain.
    for (const int32_t v : values_) text.push_back(static_cast<char16_t>(static_cast<uint32_t>(v) & 0xFFFF));
    return std::make_unique<PlainText>(std::move(text));
  }

 private:
  std::vector<int32_t> values_;
};

class PlainModel final : public UITextModel {
 public:
  std::unique_ptr<UIText> MakeText(std::u16string_view text, bool /*withCodes*/) const override {
    return std::make_unique<PlainText>(std::u16string(text));
  }
  std::unique_ptr<UITextBuilder> MakeBuilder() const override { return std::make_unique<PlainBuilder>(); }
  // With no symbols, the layout gives every visible entry the ordinary character width, even when
  // emoji are on.
  const BMSymbol* GetSymbol(int32_t /*codePoint*/) const override { return nullptr; }
};

std::shared_ptr<const UITextModel>& Installed() {
  // A local static is built on first use, so Install works even during the start-up of other
  // static objects.
  static std::shared_ptr<const UITextModel> model;
  return model;
}

}  // namespace

const UITextModel& UITextModel::Plain() {
  static const PlainModel plain;
  return plain;
}

const UITextModel& UITextModel::Current() {
  const auto& installed = Installed();
  // The reference does not own the model. Fetch it anew instead of keeping it across Install,
  // which drops the slot's share of the old one.
  return installed ? *installed : Plain();
}

void UITextModel::Install(std::shared_ptr<const UITextModel> model) { Installed() = std::move(model); }

}  // namespace engine
