/*
 * Checks the text form of image entries in both directions, first one entry, then lists joined by
 * '|', then the "I:" line of a FullManifest. An entry has five comma-separated fields: name,
 * width, height, flags and atlas. Reading is strict about numbers and missing fields, while
 * writing gives a normal form that can differ from what was read.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/log/LogCapture.h"
#include "resources/FullManifest.h"
#include "resources/TexInfo.h"

using Vantor::AssetsRes::FullManifest;

namespace {

TEST(TexInfoTest, ReadsEntriesAndWritesThemBack) {
  struct Case {
    const char* entry;
    const char* name;
    int width, height;
    bool transparent, inside, atlas;
    const char* written;  // the text form
  };
  const Case cases[] = {
      {"EmojiAtlas.png,128,64,3,0", "EmojiAtlas.png", 128, 64, true, true, false, "EmojiAtlas.png,128,64,3,0"},
      {"bg.png,1024,512,0,0", "bg.png", 1024, 512, false, false, false, "bg.png,1024,512,0,0"},
      {"icons.png,256,256,1,1", "icons.png", 256, 256, true, false, true, "icons.png,256,256,1,1"},
      {"inside.png,4,4,2,0", "inside.png", 4, 4, false, true, false, "inside.png,4,4,2,0"},
      // Only bit 0 of the atlas field and bits 0 and 1 of the flags count.
      {"odd.png,-1,+2,7,3", "odd.png", -1, 2, true, true, true, "odd.png,-1,2,3,1"},
      {"even.png,1,1,4,2", "even.png", 1, 1, false, false, false, "even.png,1,1,0,0"},
      // The last field of a file line keeps its carriage return; fields after the fifth are ignored.
      {"crlf.png,8,8,1,1\r", "crlf.png", 8, 8, true, false, true, "crlf.png,8,8,1,1"},
      {"more.png,8,8,0,0,extra", "more.png", 8, 8, false, false, false, "more.png,8,8,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::optional<TexInfo> info = TexInfo::FromEntry(c.entry);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->resName, c.name);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->isTransparent, c.transparent);
    EXPECT_EQ(info->isResInside, c.inside);
    EXPECT_EQ(info->isAtlas, c.atlas);
    // Transparent is worth 1 and inside 2. For odd.png the flags 7 set both, so 3 is written back;
    // its atlas field 3 becomes 1 and "+2" becomes 2.
    EXPECT_EQ(info->GetFlags(), (c.transparent ? 1 : 0) + (c.inside ? 2 : 0));
    EXPECT_EQ(info->ToString(), c.written);
  }
}

// One bad entry costs the good ones before it, as with a.png ahead of the cut-off b.png.
// 2147483648 is one more than an int32 can hold, and an empty text counts as one empty entry, not
// as an empty list.
TEST(TexInfoTest, AnUnreadableEntryFailsTheWholeLine) {
  for (const char* text : {"", "a.png,1,2,3", "a.png,x,2,0,0", "a.png,1,2,0,", "a.png,1,2,0,0|b.png,1",
                           "a.png,2147483648,1,0,0", "a.png,1,2,0x1,0", "a.png,1,+-2,0,0", "a.png,1,2,1.5,0"}) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(TexInfo::Parse(text, &error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

TEST(TexInfoTest, ListsKeepTheirOrder) {
  std::optional<std::vector<TexInfo>> list = TexInfo::Parse("a.png,1,2,0,0|b.png,3,4,1,1|c.png,5,6,2,0");
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].resName, "a.png");
  EXPECT_EQ((*list)[1].resName, "b.png");
  EXPECT_EQ((*list)[2].resName, "c.png");
  EXPECT_EQ(TexInfo::ToString(*list), "a.png,1,2,0,0|b.png,3,4,1,1|c.png,5,6,2,0");
  // An empty list is written as an empty text, which Parse refuses to read back.
  EXPECT_EQ(TexInfo::ToString({}), "");
  EXPECT_EQ(TexInfo("made.png", 16, 8, true).ToString(), "made.png,16,8,1,0");
}

// The bit number is reduced to 0 to 31, also when negative: 33 tests bit 1, -1 tests bit 31 and
// -32 tests bit 0. INT32_MIN has just bit 31 set.
TEST(TexInfoTest, HasFlagTakesTheBitModulo32) {
  EXPECT_TRUE(TexInfo::HasFlag(1, 0));
  EXPECT_FALSE(TexInfo::HasFlag(1, 1));
  EXPECT_TRUE(TexInfo::HasFlag(2, 1));
  EXPECT_TRUE(TexInfo::HasFlag(1, 32));
  EXPECT_TRUE(TexInfo::HasFlag(2, 33));
  EXPECT_TRUE(TexInfo::HasFlag(INT32_MIN, 31));
  EXPECT_TRUE(TexInfo::HasFlag(INT32_MIN, -1));
  EXPECT_TRUE(TexInfo::HasFlag(1, -32));
  EXPECT_FALSE(TexInfo::HasFlag(0, 5));
}

TEST(FullManifestTexInfosTest, ImageLineThroughTexInfos) {
  FullManifest manifest;
  EXPECT_FALSE(manifest.GetTexInfos().has_value());  // no image line

  ASSERT_TRUE(manifest.ReadFromString2("b=Assets/HotRes/b/=0=x==1=h2==H\r\nI:a.png,1,2,3,0|c.png,4,5,0,1\r\n"));
  std::optional<std::vector<TexInfo>> list = manifest.GetTexInfos();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].ToString(), "a.png,1,2,3,0");
  // This entry's last field stands right before the \r\n and must still read as 1.
  EXPECT_TRUE((*list)[1].isAtlas);

  // Setting the list replaces the whole image line, so a.png and c.png are gone.
  manifest.SetTexInfos({TexInfo("z.png", 9, 9, false), TexInfo("y.png", 1, 1, true)});
  EXPECT_EQ(manifest.GetImageLine(), "I:z.png,9,9,0,0|y.png,1,1,1,0");
  const std::string text = manifest.ToText();
  // rfind takes the last "I:", so the comparison runs to the end of the text and shows that the
  // image line closes it.
  EXPECT_EQ(text.substr(text.rfind("I:")), "I:z.png,9,9,0,0|y.png,1,1,1,0\n");

  // Unlike a manifest that never had an image line, this one keeps a bare "I:", and reading it
  // fails with an error and a log message.
  manifest.SetTexInfos({});
  EXPECT_EQ(manifest.GetImageLine(), "I:");
  engine::LogCapture log;
  std::string error;
  EXPECT_FALSE(manifest.GetTexInfos(&error).has_value());  // one empty entry: unreadable
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(log.Contains("Unreadable image line"));
}

}  // namespace
