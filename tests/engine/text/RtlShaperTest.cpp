#include <gtest/gtest.h>

#include <string>

#include "engine/text/RtlShaper.h"

using engine::RtlShaper;

TEST(RtlShaper, JoinsLettersFormsLigaturesAndReorders) {
  // seen lam alef meem: initial seen, final lam-alef ligature, isolated meem, right to left.
  EXPECT_EQ(RtlShaper::Convert(u"\u0633\u0644\u0627\u0645"), u"\uFEE1\uFEFC\uFEB3");
  EXPECT_EQ(RtlShaper::Convert(u"\u0644\u0627"), u"\uFEFB");
  EXPECT_EQ(RtlShaper::Convert(u"\u0628"), u"\uFE8F");
}

TEST(RtlShaper, ShapesDigitsByContext) {
  // With nothing before them the paragraph's right-to-left context makes digits Arabic-Indic,
  // and after an Arabic letter too; after a Latin letter they stay European.
  EXPECT_EQ(RtlShaper::Convert(u"123"), u"\u0661\u0662\u0663");
  EXPECT_EQ(RtlShaper::Convert(u"\u0628 12"), u"\u0661\u0662 \uFE8F");
  EXPECT_EQ(RtlShaper::Convert(u"abc 12"), u"abc 12");
}

TEST(RtlShaper, KeepsLeftToRightRunsAndMirrorsBrackets) {
  EXPECT_EQ(RtlShaper::Convert(u"abc \u0628\u062A"), u"\uFE96\uFE91 abc");
  EXPECT_EQ(RtlShaper::Convert(u"(\u0628)"), u"(\uFE8F)");
}

TEST(RtlShaper, EmptyRunAndEmbeddedNul) {
  EXPECT_EQ(RtlShaper::Convert(u""), u"");
  const std::u16string withNul(u"\u0628\0\u062A", 3);
  const std::u16string converted = RtlShaper::Convert(withNul);
  ASSERT_EQ(converted.size(), 3u);  // the NUL is neither dropped nor an end of text
  EXPECT_EQ(converted, std::u16string(u"\uFE95\0\uFE8F", 3));
}
