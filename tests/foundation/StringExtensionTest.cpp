#include <gtest/gtest.h>

#include <string>

#include "foundation/StringExtension.h"

TEST(StringExtension, DecodeSlashCharTurnsEscapesIntoControls) {
  EXPECT_EQ(StringExtension::DecodeSlashChar("a\\nb\\tc"), "a\nb\tc");
  EXPECT_EQ(StringExtension::DecodeSlashChar("\\n\\n\\"), "\n\n\\");
  EXPECT_EQ(StringExtension::DecodeSlashChar("\\x and \\N"), "\\x and \\N");
  // Line feeds are decoded first, so "\\\\n" leaves a backslash before the line feed.
  EXPECT_EQ(StringExtension::DecodeSlashChar("\\\\n"), "\\\n");
}

TEST(StringExtension, IsLowerAndIsUpperUseTheFullTables) {
  struct Case {
    const char* text;
    bool lower;
    bool upper;
  };
  const Case cases[] = {
      {"", true, true},
      {"abc-1", true, false},
      {"ABC-1", false, true},
      {"caf\xC3\x89", false, false},        // café with a capital É
      {"\xC3\xA9t\xC3\xA9", true, false},   // été
      {"\xD0\x96", false, true},            // Cyrillic capital Zhe
      {"\xF0\x90\x90\x80", false, true},    // a capital outside the basic plane
      {"123 !?", true, true},
      {"\xD8\xA8", true, true},             // Arabic has no case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringExtension::IsLower(c.text), c.lower) << c.text;
    EXPECT_EQ(StringExtension::IsUpper(c.text), c.upper) << c.text;
  }
}

TEST(StringExtension, ToLowerFastLowersAsciiCapitalsOnly) {
  EXPECT_EQ(StringExtension::ToLowerFast("ABC-\xC3\xA9"), "abc-\xC3\xA9");
  EXPECT_EQ(StringExtension::ToLowerFast("\xC3\x89" "Ab"), "\xC3\x89" "ab");  // É stays
  const std::string lower = "already lower";
  EXPECT_EQ(StringExtension::ToLowerFast(lower), lower);
}
