/*
 * Both tests ask ICU for the code point's general category and compare it with one value.
 */
#include "engine/text/UnicodeCase.h"

#include <unicode/uchar.h>

namespace engine {

bool IsUpperLetter(int32_t codePoint) {
  return u_charType(codePoint) == U_UPPERCASE_LETTER;
}

bool IsLowerLetter(int32_t codePoint) {
  return u_charType(codePoint) == U_LOWERCASE_LETTER;
}

}  // namespace engine
