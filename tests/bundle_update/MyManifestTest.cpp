#include "bundle_update/MyManifest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "CodecTestUtil.h"
#include "engine/log/LogCapture.h"
#include "resources/AB.h"
#include "support/ClientLog.h"

using Item = MyManifest::Item;

namespace {

std::unique_ptr<MyManifest> Read(std::string_view text) {
  std::istringstream in{std::string(text)};
  return MyManifest::ReadFrom(in);
}

std::vector<std::string> Items(const MyManifest& m) {
  std::vector<std::string> out;
  for (const auto& [name, item] : m.bundleHashMap) out.push_back(item.ToString());
  return out;
}

std::vector<std::pair<std::string, uint32_t>> Patches(const MyManifest& m) {
  std::vector<std::pair<std::string, uint32_t>> out;
  if (m.patches) out.assign(m.patches->begin(), m.patches->end());
  return out;
}

TEST(MyManifestTest, ReadsItemsWithAndWithoutHash) {
  struct Case {
    const char* text;
    std::optional<std::string> hash;
  } cases[] = {
      {"a,,3,10,h2,H=", "H"},
      {"a,,3,10,h2=", std::nullopt},
      {"a,x,3,10,h2,H", "H"},          // field 1 is ignored, the final "=" optional
      {"a,,3,10,h2,H,extra,more=", "H"},  // fields after the sixth are ignored
      {"a,, 3 ,+10,h2,=", ""},            // an empty sixth field is an empty hash, not none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = Read(c.text);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->bundleHashMap.size(), 1u);
    const Item* item = m->Find("a");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->bundle, "a");
    EXPECT_EQ(item->priority, 3u);
    EXPECT_EQ(item->size, 10u);
    EXPECT_EQ(item->hash2, "h2");
    EXPECT_EQ(item->hash, c.hash);
    EXPECT_FALSE(m->patches);
  }
}

TEST(MyManifestTest, KeepsInsertionOrderAndLaterItemsReplaceInPlace) {
  auto m = Read("b,,1,1,x,B1=a,,2,2,y,A=b,,5,6,z,B2==short=,,=");
  ASSERT_TRUE(m);
  EXPECT_EQ(Items(*m), (std::vector<std::string>{"b,,5,6,z,B2", "a,,2,2,y,A"}));
  EXPECT_EQ(m->Find("B"), nullptr);  // names are exact
  m->Remove("b");
  EXPECT_EQ(Items(*m), (std::vector<std::string>{"a,,2,2,y,A"}));
  EXPECT_NE(m->Find("a"), nullptr);
}

TEST(MyManifestTest, PatchLines) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, uint32_t>> patches;
  } cases[] = {
      {"P: 1A|0|2B|40 =", {{"1A", 1}, {"2B", 40}}},  // trimmed; a zero size counts as 1
      {"P:1A|5|2B=", {{"1A", 5}}},                   // a trailing unpaired element is ignored
      {"P:1A|5=P:2B|7=", {{"2B", 7}}},               // a later patch line replaces the map whole
      {"P:1A|5|1A|9=", {{"1A", 9}}},
      {"P:=", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = Read(c.text);
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->patches);
    EXPECT_EQ(Patches(*m), c.patches);
  }
  auto m = Read("P: 1A|0|2B|40 =");
  EXPECT_EQ(m->GetPatch("1A"), 1u);
  EXPECT_EQ(m->GetPatch("2B"), 40u);
  EXPECT_EQ(m->GetPatch("3C"), 0u);
  EXPECT_EQ(m->GetPatch("1a"), 0u);
  auto noPatches = Read("a,,3,10,h2,H=");
  EXPECT_EQ(noPatches->GetPatch("1A"), 0u);
}

TEST(MyManifestTest, ABadNumberFailsTheWholeRead) {
  for (const char* text : {"a,,three,10,h2,H=", "a,,3,-1,h2,H=", "a,,3,4294967296,h2,H=", "ok,,1,1,x,H=a,,3,,h2=",
                           "P:1A|five=", "a,,3,10,h2,H=P:1A|1|2B|-3="}) {
    SCOPED_TRACE(text);
    engine::LogCapture log;
    std::string error;
    std::istringstream in{std::string(text)};
    EXPECT_FALSE(MyManifest::ReadFrom(in, &error));
    EXPECT_NE(error.find("is not an unsigned 32-bit number"), std::string::npos) << error;
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("MyManifest is unreadable"));
  }
  auto max = Read("a,,4294967295,4294967295,h2,H=");
  ASSERT_TRUE(max);
  EXPECT_EQ(max->Find("a")->priority, 4294967295u);
}

TEST(MyManifestTest, EmptyTextGivesAnEmptyManifestWithoutPatchMap) {
  for (const char* text : {"", "=", "==", "just text"}) {
    SCOPED_TRACE(text);
    auto m = Read(text);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->bundleHashMap.empty());
    EXPECT_FALSE(m->patches);
  }
}

// Names and hashes become file names and URLs; a record that could escape the folder is skipped.
TEST(MyManifestTest, UnsafeNamesAndHashesAreSkippedWithALogLine) {
  engine::LogCapture log;
  auto m = Read("../evil,,0,1,x,H=ok,,0,1,x,AB12=bad,,0,1,x,../../x=.hidden,,0,1,x,H=manifest_,,0,1,x,H="
                "x_@decode@,,0,1,x,H=sp ace,,0,1,x,H=P:AB12|3|../up|4|C/D|5|EF|6=");
  ASSERT_TRUE(m);
  EXPECT_EQ(Items(*m), (std::vector<std::string>{"ok,,0,1,x,AB12"}));
  EXPECT_EQ(Patches(*m), (std::vector<std::pair<std::string, uint32_t>>{{"AB12", 3}, {"EF", 6}}));
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("skipped the record"), 6u);
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("skipped the patch"), 2u);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("../evil"));

  MyManifest added;
  added.Add(std::string_view("../x,,0,1,x,H"));
  added.Add(std::string_view("y,,0,1,x,H"));
  added.Add(std::string_view("too,,few"));
  EXPECT_EQ(Items(added), (std::vector<std::string>{"y,,0,1,x,H"}));
}

TEST(MyManifestTest, ItemFromStringLeavesTheItemAloneOnFailure) {
  Item item("keep", 4, 5);
  EXPECT_FALSE(item.FromString("a,,3"));
  EXPECT_FALSE(item.FromString("a,,x,1,h"));
  EXPECT_FALSE(item.FromString("a/b,,1,1,h"));
  EXPECT_EQ(item.ToString(), "keep,,4,5,,");
  EXPECT_TRUE(item.FromString("b,,1,2,h2,H"));
  EXPECT_EQ(item.ToString(), "b,,1,2,h2,H");
}

TEST(MyManifestTest, WrittenFormReadsBack) {
  MyManifest m;
  m.Add(Item("manifest2", 0, 7));  // the planner's own item is not subject to the reading rule
  AB record;
  record.bundle = "login";
  record.priority = 0;
  record.size = 512;
  record.hash2 = "AB12";
  record.hash = "9F3C";
  m.Add(record);
  Item ui("ui_main", 20, 2048);
  ui.hash2 = "CD34";
  ui.hash = "77E1";
  m.Add(ui);
  EXPECT_EQ(m.ToText(), "manifest2,,0,7,,=login,,0,512,AB12,9F3C=ui_main,,20,2048,CD34,77E1=");
  m.Remove("manifest2");
  m.patches = MyManifest::ParsePatches("1A2B|96");
  ASSERT_TRUE(m.patches);
  EXPECT_EQ(m.ToText(), "login,,0,512,AB12,9F3C=ui_main,,20,2048,CD34,77E1=P:1A2B|96=");

  codectest::ScratchDir dir;
  ASSERT_TRUE(m.WriteTo(dir / "remote"));
  auto back = MyManifest::ReadFrom(dir / "remote");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToText(), m.ToText());
  EXPECT_EQ(back->GetPatch("1A2B"), 96u);

  EXPECT_FALSE(m.WriteTo(dir / "missing-folder/remote"));
}

TEST(MyManifestTest, MissingOrOversizedInputIsRefused) {
  codectest::ScratchDir dir;
  engine::LogCapture log;
  std::string error;
  EXPECT_FALSE(MyManifest::ReadFrom(dir / "temp", &error));
  EXPECT_EQ(error, "MyManifest does not exist: " + dir / "temp");
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("MyManifest does not exist: " + dir / "temp"), 1u);
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);

  // Over the limit the read stops instead of taking the whole text in.
  std::string big(MyManifest::kMaxTextSize + 1, 'a');
  codectest::WriteFile(dir / "big", codectest::Bytes(big.begin(), big.end()));
  EXPECT_FALSE(MyManifest::ReadFrom(dir / "big", &error));
  EXPECT_NE(error.find("limit"), std::string::npos);
  EXPECT_FALSE(MyManifest::ReadFromString(big));
  EXPECT_TRUE(MyManifest::ReadFromString(std::string(MyManifest::kMaxTextSize, '=')));
}

}  // namespace
