/*
 * Checks how a language number picks a text table, and what lookups give when tables or keys are
 * missing. The fixture's tests add tables, call Boot, may store a language, and then ask for a
 * text; that first GetString loads the table, which stays until Clear. Loading can also change the
 * global right-to-left flag, so some tests give it a known value beforehand.
 */
#include <gtest/gtest.h>

#include "engine/io/PlayerPrefs.h"
#include "engine/ui/UILabel.h"
#include "startup/LocalizationManager.h"
#include "startup/ShellComponentsFixture.h"

namespace {

using engine::PlayerPrefs;
using engine::UILabel;

class LocalizationManagerTest : public vtest::ShellTest {
 protected:
  // One table per language, each answering "which" with its own name.
  void AddTables(std::initializer_list<const char*> names) {
    for (const char* name : names) AddTable(name, {{"which", name}});
  }
};

TEST(LocalizationTableName, ByLanguageNumber) {
  // Numbers 6 and 40 share one table. Numbers without a table of their own, such as 17, 42 or -1,
  // get the English one.
  const std::pair<int, const char*> cases[] = {
      {1, "string_ar"},     {6, "string_zh_CN"}, {9, "string_nl"},  {13, "string_fi"}, {14, "string_fr"},
      {15, "string_de"},    {20, "string_id"},   {21, "string_it"}, {22, "string_jp"}, {23, "string_kr"},
      {28, "string_pt"},    {30, "string_ru"},   {34, "string_es"}, {36, "string_th"}, {39, "string_vi"},
      {40, "string_zh_CN"}, {41, "string_tw"},   {10, "string_en"}, {17, "string_en"}, {42, "string_en"},
      {-1, "string_en"}};
  for (const auto& [language, table] : cases) {
    EXPECT_EQ(LocalizationManager::GetTableName(language), table) << language;
  }
}

TEST(LocalizationTableName, DeviceLanguageFromLocale) {
  // The encoding and "@" suffixes do not matter. For Chinese the region decides: CN gives 40, TW
  // and HK give 41, and a bare "zh" gives the generic 6. Unknown or empty locales give 42.
  const std::pair<const char*, int> cases[] = {
      {"fr_FR.UTF-8", 14}, {"ar_EG", 1},  {"zh_CN.UTF-8", 40}, {"zh_TW", 41},      {"zh_HK.UTF-8", 41}, {"zh", 6},
      {"en_US.UTF-8", 10}, {"ja_JP", 22}, {"he_IL", 17},       {"pt_BR@euro", 28}, {"C", 42},           {"", 42},
      {"xx_YY", 42}};
  for (const auto& [locale, language] : cases) {
    EXPECT_EQ(LocalizationManager::LanguageFromLocale(locale), language) << locale;
  }
}

TEST_F(LocalizationManagerTest, GenericChineseDeviceIsStoredAsSimplifiedChinese) {
  AddTables({"string_en", "string_zh_CN"});
  Boot();
  LocalizationManager::SetSystemLanguage(LocalizationManager::Chinese);
  // With no stored language the lookup below has to take the device's.
  ASSERT_FALSE(PlayerPrefs::HasKey("language"));
  EXPECT_EQ(LocalizationManager::GetString("which"), "string_zh_CN");
  EXPECT_EQ(PlayerPrefs::GetInt("language", -1), 40);

  PlayerPrefs::SetInt("language", 6);  // a stored generic value is rewritten too
  // GetLanguage does the rewriting itself; no table needs to be loaded for it.
  EXPECT_EQ(LocalizationManager::GetLanguage(), 40);
  EXPECT_EQ(PlayerPrefs::GetInt("language", -1), 40);
}

TEST_F(LocalizationManagerTest, StoredLanguagePicksTheTableAndTablesWithoutOwnFileReadEnglish) {
  // "string_he" is there on purpose: language 17 must read English even when a table of that name
  // exists.
  AddTables({"string_en", "string_jp", "string_tw", "string_he"});
  Boot();
  const std::pair<int, const char*> cases[] = {
      {22, "string_jp"}, {41, "string_tw"}, {17, "string_en"}, {10, "string_en"}};
  for (const auto& [language, table] : cases) {
    PlayerPrefs::SetInt("language", language);
    // Without Clear the table loaded for the previous case would go on answering.
    LocalizationManager::Clear();
    EXPECT_EQ(LocalizationManager::GetString("which"), table) << language;
  }
}

TEST_F(LocalizationManagerTest, MissingTableFallsBackToEnglishAndTurnsRightToLeftOff) {
  AddTables({"string_en", "string_ar"});
  Boot();
  // Starts as true, so the false below proves that loading the fallback table changed it.
  UILabel::globalArabic = true;
  PlayerPrefs::SetInt("language", LocalizationManager::French);
  EXPECT_EQ(LocalizationManager::GetString("which"), "string_en");
  EXPECT_FALSE(UILabel::globalArabic);
}

TEST_F(LocalizationManagerTest, ArabicTurnsRightToLeftOnUntilAnotherTableLoads) {
  AddTables({"string_en", "string_ar"});
  Boot();
  PlayerPrefs::SetInt("language", LocalizationManager::Arabic);
  EXPECT_EQ(LocalizationManager::GetString("which"), "string_ar");
  EXPECT_TRUE(UILabel::globalArabic);

  // The table stays until Clear: a new language takes effect only at the next load.
  PlayerPrefs::SetInt("language", LocalizationManager::English);
  EXPECT_EQ(LocalizationManager::GetString("which"), "string_ar");
  EXPECT_TRUE(UILabel::globalArabic);

  LocalizationManager::Clear();
  EXPECT_FALSE(LocalizationManager::HasTable());
  EXPECT_EQ(LocalizationManager::GetString("which"), "string_en");
  EXPECT_FALSE(UILabel::globalArabic);
}

TEST_F(LocalizationManagerTest, MissingKeyIsEmptyText) {
  AddTable("string_en", {{"yes", "Yes"}});
  Boot();
  EXPECT_EQ(LocalizationManager::GetString("yes"), "Yes");
  EXPECT_EQ(LocalizationManager::GetString("no"), "");
  EXPECT_EQ(LocalizationManager::GetString("Yes"), "");  // keys are exact
}

TEST_F(LocalizationManagerTest, NoTableAtAllLeavesEveryKeyEmptyAndRightToLeftAsItWas) {
  AddTables({"string_de"});
  Boot();
  UILabel::globalArabic = true;
  PlayerPrefs::SetInt("language", LocalizationManager::French);
  EXPECT_EQ(LocalizationManager::GetString("which"), "");
  // HasTable tells that a load has been done, not that it found any texts.
  EXPECT_TRUE(LocalizationManager::HasTable());
  EXPECT_TRUE(UILabel::globalArabic);
}

TEST_F(LocalizationManagerTest, FillingKeepsOrderAndStopsAtAShortPair) {
  // Pairs are filled in order, so the later "a" replaces the first. The one-element entry ends the
  // filling: "b" before it is kept, "c" after it is never reached.
  AddTable("string_en", R"([["a","first"],["b","bee"],["a","second"],["short"],["c","never"]])");
  Boot();
  EXPECT_EQ(LocalizationManager::GetString("a"), "second");
  EXPECT_EQ(LocalizationManager::GetString("b"), "bee");
  EXPECT_EQ(LocalizationManager::GetString("c"), "");
}

TEST_F(LocalizationManagerTest, UnreadableTableGivesNoTexts) {
  // The number in place of a text spoils the whole table, so even the good pair before it is lost,
  // unlike with a short pair.
  AddTable("string_en", R"([["a","x"],["b", 2]])");
  Boot();
  EXPECT_EQ(LocalizationManager::GetString("a"), "");
}

TEST_F(LocalizationManagerTest, TextsKeepUnicodeAndTheByteOrderMarkIsIgnored) {
  // The mark stands in a literal of its own because escapes are not processed inside a raw string;
  // the compiler joins the two.
  AddTable("string_en",
           "\xEF\xBB\xBF"
           R"([["greet","Привет, мир"]])");
  Boot();
  EXPECT_EQ(LocalizationManager::GetString("greet"), "Привет, мир");
}

}  // namespace
