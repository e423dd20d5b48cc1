#include <gtest/gtest.h>

#include <vector>

#include "engine/log/LogCapture.h"
#include "foundation/UnicodeTextBuilder.h"

using Vantor::Emoji::UnicodeText;
using Vantor::Emoji::UnicodeTextBuilder;

TEST(UnicodeTextBuilder, AppendKeepsUnitsApartAndTakesCodesWhenPresent) {
  UnicodeTextBuilder builder;
  builder.Append(u"\U0001F600");
  EXPECT_EQ(builder.Values(), (std::vector<int32_t>{0xD83D, 0xDE00}));
  builder.Append("b");
  builder.Append(0x1F601);
  builder.Append(UnicodeText(u"x\U0001F600", true));
  builder.Append(UnicodeText(u"y", false));
  EXPECT_EQ(builder.Values(), (std::vector<int32_t>{0xD83D, 0xDE00, 'b', 0x1F601, 'x', 0x1F600, 0, 'y'}));
}

TEST(UnicodeTextBuilder, LengthOnlyCuts) {
  UnicodeTextBuilder builder;
  builder.Append(u"abcd");
  builder.SetLength(9);
  EXPECT_EQ(builder.Length(), 4);
  builder.SetLength(2);
  EXPECT_EQ(builder.Values(), (std::vector<int32_t>{'a', 'b'}));
  builder.SetLength(-1);
  EXPECT_EQ(builder.Length(), 0);
}

TEST(UnicodeTextBuilder, IndexedAccessAndInsertStayInsideTheList) {
  engine::LogCapture log;
  UnicodeTextBuilder builder;
  builder.Append(u"ad");
  builder.Insert(1, u"bc");
  builder.Insert(4, "e");  // at the end
  EXPECT_EQ(builder.Values(), (std::vector<int32_t>{'a', 'b', 'c', 'd', 'e'}));
  builder.Set(0, 'A');
  EXPECT_EQ(builder[0], 'A');
  EXPECT_EQ(builder[5], 0);
  EXPECT_EQ(builder[-1], 0);
  builder.Set(5, 'x');
  builder.Insert(7, u"zz");
  builder.Insert(-1, u"zz");
  EXPECT_EQ(builder.Length(), 5);
  EXPECT_EQ(log.Count("UnicodeTextBuilder"), 3u);
}

TEST(UnicodeTextBuilder, ToUnicodeTextAsCodePointsOrUnits) {
  UnicodeTextBuilder builder;
  builder.Append('A');
  builder.Append(0x1F600);
  builder.Append('B');
  const UnicodeText coded = builder.ToUnicodeText(true);
  EXPECT_EQ(coded.Text(), u"A\U0001F600B");
  EXPECT_EQ(coded.Length(), 4);
  EXPECT_EQ(coded[1], 0x1F600);

  UnicodeTextBuilder units;
  units.Append(u"A\U0001F600");
  const UnicodeText plain = units.ToUnicodeText(false);
  EXPECT_EQ(plain.Text(), u"A\U0001F600");
  EXPECT_FALSE(plain.HasCodes());
}
