/*
 * Checks engine::Utf8 both ways: valid text survives a round trip, while malformed bytes and
 * unpaired surrogates turn into U+FFFD.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/text/Utf8.h"

using engine::Utf8;

TEST(Utf8, RoundTripsEveryPlaneAndEmbeddedNul) {
  // The explicit length, 1+1+2+3+4 = 11 bytes, keeps the constructor from stopping at the embedded
  // NUL.
  const std::string text("A\0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 11);  // A, NUL, é, €, U+1F600
  const std::u16string units = Utf8::ToUtf16(text);
  EXPECT_EQ(units, std::u16string(u"A\0\u00E9\u20AC\U0001F600", 6));
  EXPECT_EQ(Utf8::FromUtf16(units), text);
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {"\xC3", u"\uFFFD"},                  // truncated at the end
      {"\xC3x", u"\uFFFDx"},                // missing continuation
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong slash
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF", u"\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8::ToUtf16(c.input), c.expected) << c.input.size();
}

TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacters) {
  // The high surrogate before 'b' and the low one at the end each give EF BF BD. The expected
  // literal is split because \xBD followed directly by b would read as one longer hex escape.
  EXPECT_EQ(Utf8::FromUtf16(std::u16string{u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)}),
            "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}
