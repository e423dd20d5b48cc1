/*
 * Checks a text type that holds a UTF-16 string and, on request, a list of codes beside it.
 * Parsing gives the list one entry per unit: a surrogate pair becomes its code point followed by a
 * 0, which keeps indexes equal in both forms. Length, the indexer and IndexOf work on the list
 * when there is one and on the units otherwise. Cutting a coded text cuts the list and rebuilds
 * the string from it, so filler zeros turn into real U+0000 characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/LogCapture.h"
#include "foundation/UnicodeText.h"

using Vantor::Emoji::UnicodeText;

namespace {

constexpr int32_t kGrin = 0x1F600;
const std::u16string kAGrinB = u"A\U0001F600B";  // four UTF-16 units

// Reads through the indexer up to Length, so a comparison covers the code list if the text has one
// and the UTF-16 units if not.
std::vector<int32_t> Entries(const UnicodeText& text) {
  std::vector<int32_t> entries;
  for (int32_t i = 0; i < text.Length(); ++i) entries.push_back(text[i]);
  return entries;
}

}  // namespace

TEST(UnicodeText, ParseWithCodesCombinesPairs) {
  const UnicodeText text(kAGrinB, true);
  EXPECT_EQ(text.Length(), 4);
  EXPECT_EQ(Entries(text), (std::vector<int32_t>{65, kGrin, 0, 66}));

  const UnicodeText plain(kAGrinB, false);
  EXPECT_FALSE(plain.HasCodes());
  EXPECT_EQ(Entries(plain), (std::vector<int32_t>{65, 0xD83D, 0xDE00, 66}));

  // Unpaired surrogates get 0; the empty text gets an empty list, not none.
  const UnicodeText broken(std::u16string{char16_t(0xDE00), u'x', char16_t(0xD83D)}, true);
  // A low surrogate with nothing before it and a high one at the very end both have no partner;
  // the x between them is untouched.
  EXPECT_EQ(Entries(broken), (std::vector<int32_t>{0, 'x', 0}));
  const UnicodeText empty(u"", true);
  ASSERT_TRUE(empty.HasCodes());
  EXPECT_EQ(empty.Length(), 0);
}

TEST(UnicodeText, Utf8GoesInAndOut) {
  // The literal is split before B because B is a hexadecimal digit: written together, \x80B would
  // be read as one escape.
  const UnicodeText text = UnicodeText::FromUtf8("A\xF0\x9F\x98\x80" "B", true);
  EXPECT_EQ(text.Text(), kAGrinB);
  EXPECT_EQ(text.Utf8(), "A\xF0\x9F\x98\x80" "B");
  EXPECT_EQ(text.Length(), 4);
}

TEST(UnicodeText, IndexerOutsideTheTextReadsZero) {
  const UnicodeText text(kAGrinB, true);
  EXPECT_EQ(text[-1], 0);
  EXPECT_EQ(text[4], 0);
  EXPECT_EQ(UnicodeText(u"ab", false)[2], 0);
}

TEST(UnicodeText, ToTextOfCodePointsAndUnits) {
  engine::LogCapture log;
  // 0xD800 is a surrogate, -5 is negative and 0x110000 lies past the last code point 0x10FFFF.
  // These three are left out with one log entry apiece, while 0 is a valid code and is written as
  // NUL.
  const std::vector<int32_t> codes{65, kGrin, 0, 0xD800, -5, 0x110000, 66};
  const std::u16string text = UnicodeText::ToText(codes, true);
  // The length is given because NUL would otherwise end the literal: A is 1 unit, the emoji 2, NUL
  // 1 and B 1, which makes 5.
  EXPECT_EQ(text, std::u16string(u"A\U0001F600\0B", 5));
  EXPECT_EQ(log.Count("invalid code point"), 3u);

  // In unit mode a value is cut to 16 bits, so 0x10041 becomes 0x41, the letter A, and the two
  // surrogates pass through as they are.
  const std::vector<int32_t> units{0x10041, 0xD83D, 0xDE00};
  EXPECT_EQ(UnicodeText::ToText(units, false), u"A\U0001F600");
  EXPECT_EQ(UnicodeText::ToText({}, true), u"");
}

TEST(UnicodeText, SubstringCutsCodesAndRebuildsTheTextWithNul) {
  const UnicodeText text(kAGrinB, true);
  const UnicodeText cut = text.Substring(1, 2);
  // Two entries give three units: the code point expands to a pair again and its filler 0 becomes
  // a NUL of its own.
  EXPECT_EQ(cut.Text(), std::u16string(u"\U0001F600\0", 3));
  EXPECT_EQ(Entries(cut), (std::vector<int32_t>{kGrin, 0}));
  // The rebuilt NUL survives a further copy and conversion.
  EXPECT_EQ(cut.Utf8(), std::string("\xF0\x9F\x98\x80\0", 5));

  EXPECT_EQ(UnicodeText(u"hello", false).Substring(1, 3).Text(), u"ell");
}

TEST(UnicodeText, SubstringKeepsTheWholeCopyWhenLengthReachesLength) {
  const UnicodeText text(u"hello", false);
  // Length is compared with the whole text, not with what remains after the start: 5 reaches 5, so
  // the start is ignored, even a start of 100.
  EXPECT_EQ(text.Substring(3, 5).Text(), u"hello");
  EXPECT_EQ(text.Substring(100, 9).Text(), u"hello");
  const UnicodeText coded(kAGrinB, true);
  EXPECT_EQ(coded.Substring(2, 4).Text(), kAGrinB);
}

TEST(UnicodeText, CutsOutsideTheTextAreClamped) {
  const UnicodeText text(u"hello", false);
  struct Case {
    int32_t start, length;
    std::u16string expected;
  };
  // A negative start moves to 0 without shortening the length, so (-2, 3) gives "hel" and not "h".
  // The lengths here stay below 5, as a longer one would return the whole text.
  const Case substrings[] = {{3, 4, u"lo"}, {-2, 3, u"hel"}, {9, 2, u""}, {2, -1, u""}, {5, 1, u""}};
  for (const Case& c : substrings) {
    EXPECT_EQ(text.Substring(c.start, c.length).Text(), c.expected) << c.start << "," << c.length;
    EXPECT_EQ(UnicodeText(u"hello", true).Substring(c.start, c.length).Text(), c.expected);
  }
  // Here too a negative start becomes 0: (-4, 2) removes "he". A length past the end removes the
  // rest, and a negative length or a start at or past the end removes nothing.
  const Case removals[] = {{1, 2, u"hlo"}, {3, 99, u"hel"}, {-4, 2, u"llo"}, {5, 1, u"hello"},
                           {9, 1, u"hello"}, {1, -3, u"hello"}};
  for (const Case& c : removals) {
    EXPECT_EQ(text.Remove(c.start, c.length).Text(), c.expected) << c.start << "," << c.length;
    EXPECT_EQ(UnicodeText(u"hello", true).Remove(c.start, c.length).Text(), c.expected);
  }
}

TEST(UnicodeText, RemoveOnCodesRebuildsTheText) {
  const UnicodeText removed = UnicodeText(kAGrinB, true).Remove(0, 1);
  EXPECT_EQ(Entries(removed), (std::vector<int32_t>{kGrin, 0, 66}));
  EXPECT_EQ(removed.Text(), std::u16string(u"\U0001F600\0B", 4));
}

TEST(UnicodeText, IndexOfFromAStart) {
  const UnicodeText plain(u"abcabc", false);
  EXPECT_EQ(plain.IndexOf('a', 0), 0);
  EXPECT_EQ(plain.IndexOf('a', 2), 3);  // nothing before the start counts
  EXPECT_EQ(plain.IndexOf('a', 4), -1);
  EXPECT_EQ(plain.IndexOf('a', -7), 0);
  EXPECT_EQ(plain.IndexOf('a', 99), -1);
  const UnicodeText coded(kAGrinB, true);
  EXPECT_EQ(coded.IndexOf(kGrin, 0), 1);
  // The filler entry of the pair can be found like other entries, so a search for 0 stops at index
  // 2.
  EXPECT_EQ(coded.IndexOf(0, 0), 2);
  EXPECT_EQ(UnicodeText(kAGrinB, false).IndexOf(kGrin, 0), -1);  // units never hold it
}

TEST(UnicodeText, ToArabicConvertsRunsAndKeepsMarkupInPlace) {
  // beh teh, colour tag, seen lam alef meem, pop.
  UnicodeText text(u"\u0628\u062A[ff0000]\u0633\u0644\u0627\u0645[-]", false);
  text.ToArabic(false);
  // Runs between tags are shaped and reversed one by one, while the tags stay in place. Lam and
  // alef join into the single form U+FEFC, so the second run shrinks from four letters to three.
  EXPECT_EQ(text.Text(), u"\uFE96\uFE91[ff0000]\uFEE1\uFEFC\uFEB3[-]");
  EXPECT_FALSE(text.HasCodes());

  UnicodeText digits(u"[b]12[/b]", false);
  digits.ToArabic(false);
  // Digits are replaced by their Arabic-Indic forms but keep their order: 12 does not become 21.
  EXPECT_EQ(digits.Text(), u"[b]\u0661\u0662[/b]");
}

TEST(UnicodeText, ToArabicDerivesCodesAgainOnlyWhenTheyWerePresent) {
  UnicodeText coded(u"\U0001F600 \u0628", true);
  coded.ToArabic(true);
  // The reversal moves the letter to the front but must not swap the halves of the surrogate pair,
  // or the emoji would be lost.
  EXPECT_EQ(coded.Text(), u"\uFE8F \U0001F600");
  EXPECT_EQ(Entries(coded), (std::vector<int32_t>{0xFE8F, ' ', kGrin, 0}));

  // Passing false drops an existing list, and passing true below does not create one for a text
  // that had none.
  UnicodeText dropped(u"\u0628", true);
  dropped.ToArabic(false);
  EXPECT_FALSE(dropped.HasCodes());

  UnicodeText none(u"\u0628", false);
  none.ToArabic(true);
  EXPECT_FALSE(none.HasCodes());
  EXPECT_EQ(none.Text(), u"\uFE8F");
}
