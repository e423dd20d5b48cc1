/*
 * Keeps a table from code points to drawable symbols, built from atlas sprites whose names are hex
 * numbers. Initiate fills it, GetSymbol looks codes up and Clear drops it. Pointers from GetSymbol
 * refer into the table, so they end with the next Initiate or Clear.
 */
#include "foundation/UnicodeParser.h"

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace Vantor::Emoji {
namespace {

using SymbolTable = std::unordered_map<int32_t, engine::BMSymbol>;

std::unique_ptr<SymbolTable>& Symbols() {
  // Null until Initiate has run and again after Clear.
  static std::unique_ptr<SymbolTable> symbols;
  return symbols;
}

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hex digits with white space around them; values above 32 bits do not read. Eight digits with
// the top bit set read as negative, as a 32-bit signed hex number does.
std::optional<int32_t> ParseHex(std::string_view name) {
  while (!name.empty() && IsWhite(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsWhite(name.back())) name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  uint32_t value = 0;
  int significant = 0;
  for (const char c : name) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    // Leading zeros do not count towards the eight digits: "0001F600" and "1f600" both read as
    // 128512.
    if (value != 0 || digit != 0) ++significant;
    if (significant > 8) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

}  // namespace

void UnicodeParser::Initiate(const engine::UIAtlas& atlas) {
  // Filled apart from the live table, so an exception on the way leaves the previous symbols in
  // place.
  auto table = std::make_unique<SymbolTable>();
  for (const engine::UISpriteData& sprite : atlas.sprites) {
    const auto code = ParseHex(sprite.name);
    // Sprites with other names are skipped. If two names read as the same code, the later sprite
    // replaces the earlier.
    if (!code) continue;
    engine::BMSymbol symbol;
    symbol.sequence = "E";
    symbol.spriteName = sprite.name;
    symbol.scale = 1.7f;
    symbol.Validate(atlas);
    (*table)[*code] = std::move(symbol);
  }
  Symbols() = std::move(table);
}

const engine::BMSymbol* UnicodeParser::GetSymbol(int32_t codePoint) {
  const auto& table = Symbols();
  // Before Initiate a lookup gives null, just as an unknown code does.
  if (!table) return nullptr;
  const auto found = table->find(codePoint);
  return found == table->end() ? nullptr : &found->second;
}

void UnicodeParser::Clear() { Symbols().reset(); }

}  // namespace Vantor::Emoji
