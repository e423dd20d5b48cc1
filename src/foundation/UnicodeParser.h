#pragma once
// The emoji table: code point -> bitmap-font symbol of the emoji atlas sprite named by its hex digits.
#include <cstdint>

#include "engine/ui/BMSymbol.h"
#include "engine/ui/UIAtlas.h"

namespace Vantor::Emoji {

class UnicodeParser {
 public:
  // Builds the table anew: every sprite whose name reads as a hexadecimal number (digits without
  // prefix, white space around them allowed, at most 32 bits) becomes the symbol of that number,
  // sequence "E", scale 1.7, validated against the atlas; other sprites are skipped. A later
  // sprite with the same number replaces the earlier.
  static void Initiate(const engine::UIAtlas& atlas);

  // The symbol of the code point, or null when there is no table or no entry. The pointer stays
  // valid until the next Initiate or Clear.
  static const engine::BMSymbol* GetSymbol(int32_t codePoint);

  // Drops the table, back to the state before any Initiate.
  static void Clear();
};

}  // namespace Vantor::Emoji
