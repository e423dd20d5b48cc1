#include <gtest/gtest.h>

#include "engine/text/UnicodeCase.h"

TEST(UnicodeCase, UsesTheFullTablesNotJustAscii) {
  struct Case {
    int32_t codePoint;
    bool upper;
    bool lower;
  };
  const Case cases[] = {
      {'A', true, false},    {'z', false, true},    {'5', false, false},  {'-', false, false},
      {0x00C9, true, false},  // É
      {0x00E9, false, true},  // é
      {0x0416, true, false},  // Cyrillic Zhe
      {0x01C5, false, false},  // title-case Dž is neither
      {0x0628, false, false},  // Arabic letters have no case
      {0x10400, true, false},  // Deseret capital, outside the basic plane
      {0x10428, false, true},
      {0xD800, false, false},  {-1, false, false},   {0x110000, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::IsUpperLetter(c.codePoint), c.upper) << std::hex << c.codePoint;
    EXPECT_EQ(engine::IsLowerLetter(c.codePoint), c.lower) << std::hex << c.codePoint;
  }
}
