/*
 * Checks how Settings::Current() changes through LoadText and LoadFile. A successful load replaces
 * the current settings with the built-in defaults plus the keys in the text; a failed one logs an
 * error and leaves them as they were. A default-constructed Settings serves as the yardstick for
 * the built-in values.
 */
#include "startup/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigStoreFixture.h"
#include "engine/log/LogCapture.h"

namespace {

class SettingsTest : public vtest::ConfigStoreTest {};

}  // namespace

TEST_F(SettingsTest, DefaultsAreTheBuiltInValues) {
  const Settings& s = Settings::Current();
  // Compared as a whole, so the order of the two URLs counts too.
  EXPECT_EQ(s.ssoUrls, (std::vector<std::string>{"http://127.0.0.1:8080/api2/", "http://127.0.0.1:8081/api2/"}));
  EXPECT_NE(s.feedUrl.find("/grandpeak/mobile/inputGrandpeak.do?pl=0&"), std::string::npos);
  EXPECT_EQ(s.pushSenderId.size(), 12u);
  EXPECT_FALSE(s.gameServerUrl.empty());
  EXPECT_FALSE(s.ssoHost.empty());
}

TEST_F(SettingsTest, KeysOverrideDefaultsAndUnknownKeysAreIgnored) {
  ASSERT_TRUE(Settings::LoadText(R"({
    "sso_urls": ["http://a/api2/"],
    "support_app_key": "acct_0123456789abcdef0123456789abcdef",
    "some_future_key": {"nested": [1, 2]}
  })"));
  const Settings& s = Settings::Current();
  EXPECT_EQ(s.ssoUrls, std::vector<std::string>{"http://a/api2/"});
  EXPECT_EQ(s.supportAppKey, "acct_0123456789abcdef0123456789abcdef");
  // Keys that the text leaves out hold their defaults, read here from a fresh Settings object so
  // that the test need not repeat them.
  EXPECT_EQ(s.gameServerUrl, Settings().gameServerUrl);
  EXPECT_EQ(s.supportDomain, Settings().supportDomain);

  // Each load starts from the defaults, not from the previous file.
  ASSERT_TRUE(Settings::LoadText(R"({"sso_host": "dir.example"})"));
  EXPECT_EQ(Settings::Current().ssoUrls, Settings().ssoUrls);
  EXPECT_EQ(Settings::Current().ssoHost, "dir.example");
}

TEST_F(SettingsTest, BadTextIsAClearErrorAndChangesNothing) {
  // Loads a value that is not the default first. Otherwise a failed load that fell back to the
  // defaults would look the same as one that changed nothing.
  ASSERT_TRUE(Settings::LoadText(R"({"game_server_url": "kept:1"})"));
  struct Case {
    const char* text;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"{\"sso_urls\": [", "not valid JSON"},
      {"", "not valid JSON"},
      {"[\"http://a/\"]", "JSON object"},
      {R"({"sso_urls": "http://a/"})", "\"sso_urls\""},
      {R"({"sso_urls": ["http://a/", 3]})", "\"sso_urls\""},
      {R"({"game_server_url": 8090})", "\"game_server_url\""},
      {R"({"push_sender_id": null})", "\"push_sender_id\""},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count of one error below refers to this load alone.
    engine::LogCapture log;
    EXPECT_FALSE(Settings::LoadText(c.text, "my.json")) << c.text;
    // ASSERT, because front() on an empty list in the next line would be undefined behaviour.
    ASSERT_EQ(log.Count(engine::LogType::Error), 1u) << c.text;
    const std::string message = log.Entries().front().message;
    EXPECT_NE(message.find("my.json"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(Settings::Current().gameServerUrl, "kept:1") << c.text;
  }
}

TEST_F(SettingsTest, LoadsFromAFile) {
  Write("settings.json", R"({"feed_url": "http://report/"})");
  ASSERT_TRUE(Settings::LoadFile(File("settings.json")));
  EXPECT_EQ(Settings::Current().feedUrl, "http://report/");

  engine::LogCapture log;
  // A file that cannot be read behaves like bad text: the path appears in the log and the feed URL
  // loaded above survives.
  EXPECT_FALSE(Settings::LoadFile(File("missing.json")));
  EXPECT_TRUE(log.Contains(File("missing.json")));
  EXPECT_EQ(Settings::Current().feedUrl, "http://report/");
}

TEST_F(SettingsTest, ShippedFileHoldsTheBuiltInDefaults) {
  // VANTOR_SOURCE_DIR must be a string literal from the build, since it is joined to the path at
  // compile time.
  ASSERT_TRUE(Settings::LoadFile(VANTOR_SOURCE_DIR "/src/startup/settings.json"));
  // Changing a default means changing settings.json as well. Because loading starts from the
  // defaults, a key absent from the file compares equal; what fails here is a key whose value
  // differs. A new setting needs its own line below.
  const Settings& loaded = Settings::Current();
  const Settings defaults;
  EXPECT_EQ(loaded.ssoUrls, defaults.ssoUrls);
  EXPECT_EQ(loaded.ssoHost, defaults.ssoHost);
  EXPECT_EQ(loaded.gameServerUrl, defaults.gameServerUrl);
  EXPECT_EQ(loaded.feedUrl, defaults.feedUrl);
  EXPECT_EQ(loaded.supportAppKey, defaults.supportAppKey);
  EXPECT_EQ(loaded.supportDomain, defaults.supportDomain);
  EXPECT_EQ(loaded.supportAppId, defaults.supportAppId);
  EXPECT_EQ(loaded.pushSenderId, defaults.pushSenderId);
}
