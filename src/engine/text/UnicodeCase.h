#pragma once
// Letter case of a code point by the full Unicode character tables (general categories Lu and Ll).
#include <cstdint>

namespace engine {

// True for upper-case letters (category Lu); title-case letters and non-letters are neither.
bool IsUpperLetter(int32_t codePoint);
// True for lower-case letters (category Ll).
bool IsLowerLetter(int32_t codePoint);

}  // namespace engine
