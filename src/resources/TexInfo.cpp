/*
 * Turns the image line of a manifest into `TexInfo` values and back. `Parse` cuts the line at "|",
 * `FromEntry` cuts a piece at "," and unpacks the flags field with `HasFlag`; `ToString` packs the
 * flags again with `GetFlags`. One bad piece rejects the whole line, so a caller gets a full list
 * or none.
 */
#include "resources/TexInfo.h"

#include <charconv>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A signed 32-bit decimal with optional sign and blanks around it: the last field of a line keeps
// any carriage return of the file, which must not make the entry unreadable.
bool ParseI32(std::string_view text, int32_t& out) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // std::from_chars takes a leading "-" but no "+", so the plus is removed by hand; the check
  // behind it keeps "+-5" from being read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
  }
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Both tests are needed: the first rejects a value beyond 32 bits, the second rejects trailing
  // characters, as in "12x".
  return ec == std::errc() && end == text.data() + text.size();
}

// n separators give n + 1 pieces, empty ones included; empty text gives one empty piece, so
// `Parse` answers none for it, not an empty list.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text.substr(0, 60)) + "\""; }

}  // namespace

TexInfo::TexInfo(std::string name, int32_t w, int32_t h, bool transparent)
    : resName(std::move(name)), width(w), height(h), isTransparent(transparent) {}

std::optional<TexInfo> TexInfo::FromEntry(std::string_view entry, std::string* error) {
  std::vector<std::string_view> fields = Split(entry, ',');
  if (fields.size() < 5) {
    if (error) *error = "image entry " + Quoted(entry) + " has fewer than five fields";
    return std::nullopt;
  }
  int32_t numbers[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    if (!ParseI32(fields[i + 1], numbers[i])) {
      if (error) *error = "image entry " + Quoted(entry) + ": field " + std::to_string(i + 1) + " is not a number";
      return std::nullopt;
    }
  }
  // For "a.png,64,32,3,1" the flags 3 (binary 11) set both transparency and built-in, and the last
  // field marks an atlas; fields after the fifth are ignored.
  TexInfo info(std::string(fields[0]), numbers[0], numbers[1], HasFlag(numbers[2], 0));
  info.isResInside = HasFlag(numbers[2], 1);
  info.isAtlas = HasFlag(numbers[3], 0);
  return info;
}

std::optional<std::vector<TexInfo>> TexInfo::Parse(std::string_view text, std::string* error) {
  std::vector<TexInfo> list;
  for (std::string_view piece : Split(text, '|')) {
    std::optional<TexInfo> info = FromEntry(piece, error);
    if (!info) return std::nullopt;
    list.push_back(std::move(*info));
  }
  return list;
}

std::string TexInfo::ToString() const {
  return resName + "," + std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(GetFlags()) + "," +
         (isAtlas ? "1" : "0");
}

std::string TexInfo::ToString(const std::vector<TexInfo>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += '|';
    out += list[i].ToString();
  }
  return out;
}

int32_t TexInfo::GetFlags() const { return (isTransparent ? 1 : 0) + 2 * (isResInside ? 1 : 0); }

bool TexInfo::HasFlag(int32_t flags, int32_t bit) {
  // A shift by 32 or more is undefined, so the bit number is masked first; bit 33 tests bit 1.
  return ((static_cast<uint32_t>(flags) >> (static_cast<uint32_t>(bit) & 31u)) & 1u) != 0;
}
