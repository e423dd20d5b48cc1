#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform_bridges/BridgeSettings.h"
#include "platform_bridges/TranslateApi.h"
#include "support/LoopbackHttpServer.h"

namespace {

class TranslateApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TranslateApi::ResetForTests();
    BridgeSettings::ResetToDefaults();
  }
  void TearDown() override {
    TranslateApi::ResetForTests();
    BridgeSettings::ResetToDefaults();
  }
};

TEST_F(TranslateApiTest, ParseInt32TakesTheLow32BitsOfA64BitNumberAndZeroForAnythingElse) {
  struct Case {
    const char* text;
    int32_t value;
  };
  for (const Case& c :
       {Case{"123", 123}, Case{"-5", -5}, Case{"+7", 7}, Case{"4294967297", 1}, Case{"2147483648", INT32_MIN},
        Case{"x", 0}, Case{"", 0}, Case{"12a", 0}, Case{"99999999999999999999", 0}}) {
    EXPECT_EQ(TranslateApi::ParseInt32(c.text), c.value) << c.text;
  }
}

TEST_F(TranslateApiTest, MixPassWorksThroughItsGroupsOfThree) {
  EXPECT_EQ(TranslateApi::MixPass(1, "+-a^+6"), "1041");
  EXPECT_EQ(TranslateApi::MixPass(1, "+-a^+6x"), "1041");  // a group cut short is ignored
  EXPECT_EQ(TranslateApi::MixPass(-1, ""), "-1");
}

TEST_F(TranslateApiTest, TokensOfTextAndKey) {
  struct Case {
    const char* text;
    const char* key;
    const char* token;
  };
  for (const Case& c :
       {Case{"", "123456.1234567890", "998988.973836"}, Case{"hello", "123456.1234567890", "116987.10939"},
        Case{"h\xC3\xA9llo w\xC3\xB6rld", "123456.1234567890", "158612.231892"},
        Case{"abc", "x.5", "453406.453406"},  // a non-numeric part counts as 0
        Case{"abc", "0.5", "453406.453406"}, Case{"hi", "-5.-7", "98544.-98549"},
        Case{"hi", "654321.9876543210", "987266.453491"}}) {
    TranslateApi::ResetForTests();
    EXPECT_EQ(TranslateApi::TK(c.text, c.key, ""), c.token) << c.text << " " << c.key;
  }
}

TEST_F(TranslateApiTest, AKeyFromTheScriptIsKeptAndNoPageIsFetched) {
  vtest::LoopbackHttpServer page;
  std::atomic<int> hits{0};
  page.server().Get("/page", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("x", "text/html");
  });
  ASSERT_TRUE(page.Start());
  EXPECT_EQ(TranslateApi::TK("hi", "654321.9876543210", page.Url("/page")), "987266.453491");
  EXPECT_EQ(TranslateApi::TK("hi", "", page.Url("/page")), "987266.453491");
  EXPECT_EQ(hits.load(), 0);
}

TEST_F(TranslateApiTest, TheKeyIsCutFromTheServicePageFetchedOnce) {
  vtest::LoopbackHttpServer page;
  std::atomic<int> hits{0};
  page.server().Get("/page", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("var a={tkk:'654321.9876543210',experiment_ids:[1]}; tkk:'1.2',experiment_ids", "text/html");
  });
  ASSERT_TRUE(page.Start());
  EXPECT_EQ(TranslateApi::TK("hi", "", page.Url("/page")), "987266.453491");
  EXPECT_EQ(TranslateApi::CurrentKey(), "654321.9876543210");
  TranslateApi::TK("hi", "", page.Url("/page"));
  EXPECT_EQ(hits.load(), 1);
}

TEST_F(TranslateApiTest, AnUnreachablePageFallsBackToTheConfiguredDefaultWithoutRetrying) {
  ASSERT_TRUE(BridgeSettings::LoadText(R"({"translate_default_key": "123456.1234567890", "sso_host": "x"})"));
  EXPECT_EQ(TranslateApi::TK("", "", "http://127.0.0.1:1/none"), "998988.973836");
  EXPECT_TRUE(TranslateApi::FetchAttempted());
  EXPECT_EQ(TranslateApi::CurrentKey(), "");
  EXPECT_EQ(TranslateApi::TK("hello", "", "http://127.0.0.1:1/none"), "116987.10939");
}

TEST_F(TranslateApiTest, PagesWithoutBothMarkersGiveNoKey) {
  EXPECT_EQ(TranslateApi::KeyFromPage("tkk:'1.2',experiment_ids"), "1.2");
  EXPECT_EQ(TranslateApi::KeyFromPage("experiment_ids tkk:'1.2'"), "");
  EXPECT_EQ(TranslateApi::KeyFromPage("tkk:'1.2'"), "");
  EXPECT_EQ(TranslateApi::KeyFromPage("tkk:experiment_ids"), "");
  EXPECT_EQ(TranslateApi::KeyFromPage(""), "");
}

TEST(BridgeSettingsTest, AKeyOfTheWrongTypeOrBadJsonChangesNothing) {
  BridgeSettings::ResetToDefaults();
  const std::string standard = BridgeSettings::Current().translateDefaultKey;
  EXPECT_FALSE(BridgeSettings::LoadText(R"({"translate_default_key": 5})"));
  EXPECT_FALSE(BridgeSettings::LoadText("{"));
  EXPECT_EQ(BridgeSettings::Current().translateDefaultKey, standard);
}

}  // namespace
