/*
 * Checks the static store BaseDefine against the places it keeps its values: files in the
 * persistent-data folder, PlayerPrefs, the Java bridge and Settings. ResetForTests forgets what is
 * held in memory but leaves files and preferences, so a call in the middle of a test stands for a
 * new start of the app. Values are read at first use and then kept, so a test has to prepare its
 * files, preferences or settings before the first getter runs. Expectations on log lines apply
 * only when vtest::kClientLogOn is set.
 */
#include "startup/BaseDefine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ConfigStoreFixture.h"
#include "engine/log/LogCapture.h"
#include "support/ClientLog.h"

using engine::PlayerPrefs;

namespace {

class BaseDefineTest : public vtest::ConfigStoreTest {};

// A random GUID: 8-4-4-4-12 lower-case hex digits, version 4, RFC variant.
bool IsGuid(const std::string& id) {
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    // The four hyphens sit between the groups: 8 digits put the first at index 8, and groups of
    // four put the others at 13, 18 and 23. Upper-case hex digits are rejected.
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  // Index 14 is the first digit of the third group and holds the version. Index 19 opens the
  // fourth group, where the variant bits 10 leave just 8, 9, a or b.
  return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
}

}  // namespace

TEST_F(BaseDefineTest, FirstRunTakesTheJavaIdAndKeepsItInFileAndPreference) {
  JavaDeviceId("java-device-7");
  EXPECT_EQ(BaseDefine::GetDeviceId(), "java-device-7");
  EXPECT_EQ(Read("dvid.bin"), "java-device-7");
  EXPECT_EQ(PlayerPrefs::GetString("DeviceId"), "java-device-7");

  // A new start reads the file and logs it.
  BaseDefine::ResetForTests();
  // The Java layer now answers differently, so getting the old id back shows that the stored one
  // wins after a restart.
  JavaDeviceId("another");
  engine::LogCapture log;
  EXPECT_EQ(BaseDefine::GetDeviceId(), "java-device-7");
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Read DID java-device-7"));
}

TEST_F(BaseDefineTest, FirstRunWithoutAJavaIdCreatesAGuid) {
  struct Case {
    const char* name;
    bool javaFails;
  };
  for (const Case& c : {Case{"empty answer", false}, Case{"failed call", true}}) {
    // Memory, preferences and file are all cleared for each case, because an id left in one of
    // them would be returned and no GUID would be created.
    BaseDefine::ResetForTests();
    PlayerPrefs::DeleteAll();
    std::filesystem::remove(File("dvid.bin"));
    if (c.javaFails) {
      engine::JavaBridge::Register("com.vantorplay.device.DeviceUtils", "GetDeviceID",
                                   [](const engine::JavaArgs&) -> engine::JavaValue {
                                     // The exception must not reach the caller of GetDeviceId; a
                                     // failed call is handled like an empty answer.
                                     throw std::runtime_error("no device service");
                                   });
    } else {
      JavaDeviceId("");
    }
    engine::LogCapture log;
    const std::string id = BaseDefine::GetDeviceId();
    EXPECT_TRUE(IsGuid(id)) << c.name << ": " << id;
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Create DID " + id)) << c.name;
    EXPECT_EQ(Read("dvid.bin"), id) << c.name;
    EXPECT_EQ(PlayerPrefs::GetString("DeviceId"), id) << c.name;
    // A second call has to give the same id, not draw another GUID.
    EXPECT_EQ(BaseDefine::GetDeviceId(), id) << c.name;
  }
}

TEST_F(BaseDefineTest, DeviceIdComesFromTheFileBeforeThePreference) {
  Write("dvid.bin", "from-file");
  PlayerPrefs::SetString("DeviceId", "from-prefs");
  EXPECT_EQ(BaseDefine::GetDeviceId(), "from-file");
  // Cached: a later change of the file is not seen in this run.
  Write("dvid.bin", "changed");
  EXPECT_EQ(BaseDefine::GetDeviceId(), "from-file");
}

TEST_F(BaseDefineTest, EmptyDeviceIdFileFallsBackToThePreferenceWithoutRewritingTheFile) {
  Write("dvid.bin", "");
  PlayerPrefs::SetString("DeviceId", "from-prefs");
  // The Java id is there to show the order of the sources: the preference is taken before Java is
  // asked.
  JavaDeviceId("java-id");
  EXPECT_EQ(BaseDefine::GetDeviceId(), "from-prefs");
  EXPECT_EQ(Read("dvid.bin"), "");
}

TEST_F(BaseDefineTest, IdentityFilesArePrivateToTheUser) {
  Write("uvid.bin", "old;1");
  // The file starts out readable by others, so the test shows that saving replaces the mode of an
  // existing file and does not merely create new ones with 0600. ModeOf gives 0 for a missing
  // file, which fails the check too.
  ASSERT_EQ(chmod(File("uvid.bin").c_str(), 0644), 0);
  JavaDeviceId("dev");
  BaseDefine::GetDeviceId();
  BaseDefine::SaveAuthKey("key", 5);
  EXPECT_EQ(ModeOf(File("dvid.bin")), 0600u);
  EXPECT_EQ(ModeOf(File("uvid.bin")), 0600u);
}

TEST_F(BaseDefineTest, FailedIdentityWriteKeepsTheOldFile) {
  struct Case {
    const char* name;
    engine::WriteFault fault;
  };
  const std::vector<Case> cases = {
      {"open", {engine::WriteStage::Open, 0}},
      {"part written", {engine::WriteStage::Write, 3}},
      {"sync", {engine::WriteStage::Sync, 0}},
      {"rename", {engine::WriteStage::Rename, 0}},
  };
  for (const Case& c : cases) {
    // The fault of the previous case must be off here, or the old key this case compares against
    // could not be written.
    engine::AtomicFile::SetFaultHook({});
    BaseDefine::SaveAuthKey("old-key", 1);
    const std::string target = File("uvid.bin");
    // The fault applies to uvid.bin alone; every other path gets an empty WriteFault and is
    // written normally.
    engine::AtomicFile::SetFaultHook(
        [&](const std::string& path) { return path == target ? c.fault : engine::WriteFault{}; });
    engine::LogCapture log;
    // The new text is longer than the old, and differs from its first character, so even a partial
    // overwrite would show in the comparison.
    BaseDefine::SaveAuthKey("new-key-that-is-longer", 2);
    EXPECT_EQ(Read("uvid.bin"), "old-key;1") << c.name;
    if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << c.name;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      // A failed write must leave no temporary file behind: a name containing "uvid" is accepted
      // only if it is uvid.bin itself. Other files in the folder, such as the preferences, are
      // ignored.
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "uvid.bin" || name.find("uvid") == std::string::npos) << c.name << ": " << name;
    }
  }
}

TEST_F(BaseDefineTest, SaveAuthKeyStoresKeyAndUserIdWithoutLoggingTheKey) {
  engine::LogCapture log;
  // The user id does not fit in 32 bits (their unsigned maximum is 4294967295), so a narrowing on
  // the way to the file, the preference or memory would change it.
  BaseDefine::SaveAuthKey("s3cret-auth", 123456789012);
  EXPECT_EQ(Read("uvid.bin"), "s3cret-auth;123456789012");
  EXPECT_EQ(PlayerPrefs::GetString("AuthKey"), "s3cret-auth;123456789012");
  EXPECT_EQ(BaseDefine::UserId(), 123456789012);
  EXPECT_EQ(BaseDefine::GetAuthKey(), "s3cret-auth");
  EXPECT_EQ(BaseDefine::GetUserId(), "123456789012");
  // The capture was opened before the save, so the entries cover the getters as well as
  // SaveAuthKey.
  for (const engine::LogEntry& entry : log.Entries()) {
    EXPECT_EQ(entry.message.find("s3cret"), std::string::npos) << entry.message;
  }
}

TEST_F(BaseDefineTest, SaveAuthKeyWithEmptyKeyChangesNothing) {
  BaseDefine::SaveAuthKey("key", 9);
  // An empty key rejects the whole call: the id 77 is not taken either, in memory, file or
  // preference.
  BaseDefine::SaveAuthKey("", 77);
  EXPECT_EQ(BaseDefine::UserId(), 9);
  EXPECT_EQ(Read("uvid.bin"), "key;9");
  EXPECT_EQ(PlayerPrefs::GetString("AuthKey"), "key;9");
}

TEST_F(BaseDefineTest, AuthKeyAndUserIdFallBackToTheIdentityFile) {
  // No preference and no id in memory: the file answers.
  Write("uvid.bin", "file-key;31");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "file-key");
  EXPECT_EQ(BaseDefine::GetUserId(), "31");

  // The preference wins for the key; empty parts before it are skipped.
  PlayerPrefs::SetString("AuthKey", ";pref-key;8");
  // ";pref-key;8" splits into an empty part, "pref-key" and "8", and the first part with text is
  // the key.
  EXPECT_EQ(BaseDefine::GetAuthKey(), "pref-key");

  Write("uvid.bin", "only-key");
  // The file now has a single part, so there is no id to return and the answer is empty. With no
  // file at all, as checked below, the in-memory id 0 is returned as "0".
  EXPECT_EQ(BaseDefine::GetUserId(), "");

  std::filesystem::remove(File("uvid.bin"));
  PlayerPrefs::DeleteKey("AuthKey");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "");
  EXPECT_EQ(BaseDefine::GetUserId(), "0");
}

TEST_F(BaseDefineTest, ContentNetworkListDropsEmptyPartsAndRotates) {
  // Split at the semicolons, the text has six parts, three of them empty. Three entries remain, so
  // the third rotation comes back to the first. The getter appends the platform folder "android/"
  // to the entry.
  BaseDefine::SetCDNPath(std::string(";http://a/;;http://b/;http://c/;"));
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://a/android/");
  BaseDefine::ChangeCDNPath();
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://b/android/");
  BaseDefine::ChangeCDNPath();
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://c/android/");
  BaseDefine::ChangeCDNPath();
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://a/android/");

  // None keeps the list; a new list starts from its first entry.
  BaseDefine::ChangeCDNPath();
  // The rotation just before moved to the second entry, so this shows that the position survives
  // as well as the list.
  BaseDefine::SetCDNPath(std::nullopt);
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://b/android/");
  BaseDefine::SetCDNPath(std::string("http://x/;http://y/"));
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://x/android/");
}

TEST_F(BaseDefineTest, MissingOrEmptyContentNetworkListAnswersEmptyText) {
  {
    // The block closes this capture before the loop below opens its own. One error is expected for
    // the rotation and the read together.
    engine::LogCapture log;
    BaseDefine::ChangeCDNPath();  // nothing to rotate
    EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "");
    if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  }
  for (const char* list : {"", ";;;"}) {
    BaseDefine::SetCDNPath(std::string(list));
    // Rotating an empty list must be harmless. It happens before the capture opens, so the one
    // error counted below comes from reading the address.
    BaseDefine::ChangeCDNPath();
    engine::LogCapture log;
    EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "") << '"' << list << '"';
    if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  }
}

TEST_F(BaseDefineTest, StoredDirectoryIndexIsClampedIntoTheList) {
  struct Case {
    int stored;
    const char* url;
    int index;
  };
  // The default list has two entries, so valid indexes are 0 and 1: a stored 7 becomes 1, -3
  // becomes 0, and 1 stays as it is.
  for (const Case& c : {Case{7, "http://127.0.0.1:8081/api2/", 1}, Case{-3, "http://127.0.0.1:8080/api2/", 0},
                        Case{1, "http://127.0.0.1:8081/api2/", 1}}) {
    PlayerPrefs::SetInt("SSOIndex", c.stored);
    BaseDefine::ResetForTests();
    // The stored value is first seen unchanged; it is SERVER_SSO_URL that brings it into range.
    // Swapping these checks would therefore make the first one fail.
    EXPECT_EQ(BaseDefine::SSOUrlIndex(), c.stored);
    EXPECT_EQ(BaseDefine::SERVER_SSO_URL(), c.url) << c.stored;
    EXPECT_EQ(BaseDefine::SSOUrlIndex(), c.index) << c.stored;
  }
}

TEST_F(BaseDefineTest, DirectoryIndexCyclesAndIsSavedForTheNextStart) {
  EXPECT_EQ(BaseDefine::SERVER_SSO_COUNT(), 2);
  BaseDefine::ChangeSSOPath();
  EXPECT_EQ(BaseDefine::SSOUrlIndex(), 1);
  engine::LogCapture log;
  BaseDefine::SaveCurrentSSOIndex();
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("save index 1"));
  // This second change, from 1 back to 0, is not saved. After the reset the store returns to the
  // saved index 1, the entry on port 8081.
  BaseDefine::ChangeSSOPath();
  EXPECT_EQ(BaseDefine::SSOUrlIndex(), 0);

  BaseDefine::ResetForTests();
  EXPECT_EQ(BaseDefine::SERVER_SSO_URL(), "http://127.0.0.1:8081/api2/");
}

TEST_F(BaseDefineTest, EmptyDirectoryListAnswersEmptyText) {
  ASSERT_TRUE(Settings::LoadText(R"({"sso_urls": []})"));
  BaseDefine::ResetForTests();
  engine::LogCapture log;
  EXPECT_EQ(BaseDefine::SERVER_SSO_COUNT(), 0);
  // With no entries there is nothing to cycle through: a remainder by a count of 0 would be
  // undefined, so the index has to stay at 0.
  BaseDefine::ChangeSSOPath();
  EXPECT_EQ(BaseDefine::SSOUrlIndex(), 0);
  EXPECT_EQ(BaseDefine::SERVER_SSO_URL(), "");
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}

TEST_F(BaseDefineTest, DefaultsComeFromTheSettingsInUseAtFirstUse) {
  ASSERT_TRUE(Settings::LoadText(R"({"sso_urls": ["http://dir/api2/"], "game_server_url": "game:7000",
                                     "feed_url": "http://feed/", "push_sender_id": "123456789012"})"));
  // The reset must follow LoadText, so that the next getter counts as the first use and picks up
  // these settings.
  BaseDefine::ResetForTests();
  EXPECT_EQ(BaseDefine::SERVER_SSO_URL(), "http://dir/api2/");
  EXPECT_EQ(BaseDefine::SERVER_GAME_URL(), "game:7000");
  EXPECT_EQ(BaseDefine::GetFeedUrl(), "http://feed/");
  EXPECT_EQ(BaseDefine::PushSenderId(), "123456789012");
  EXPECT_EQ(BaseDefine::SupportAppKey(), Settings().supportAppKey);
  EXPECT_EQ(BaseDefine::BundleSize(), 5);
  EXPECT_FALSE(BaseDefine::ManifestFromSSO().has_value());
  // The data folder is new for each test, so this subfolder exists because the store created it.
  EXPECT_TRUE(std::filesystem::is_directory(File("playericons")));

  // Loading other settings later does not change a store already in use.
  ASSERT_TRUE(Settings::LoadText(R"({"game_server_url": "other:1"})"));
  EXPECT_EQ(BaseDefine::SERVER_GAME_URL(), "game:7000");
}

TEST_F(BaseDefineTest, PlatformValuesAreAndroids) {
  EXPECT_EQ(BaseDefine::PLATFROM_FOLDER(), "android/");
  EXPECT_EQ(BaseDefine::GetServerPlatformType(), 1);
  EXPECT_EQ(BaseDefine::GetChannelName(), "vantor_google");
}

TEST_F(BaseDefineTest, RoleIsDrawnOnceAndOnlyReportedAtThatStart) {
  const std::optional<std::string> drawn = BaseDefine::GetRoleIndex();
  ASSERT_TRUE(drawn.has_value());
  EXPECT_TRUE(*drawn == "1" || *drawn == "2") << *drawn;
  EXPECT_EQ(std::to_string(PlayerPrefs::GetInt("Role")), *drawn);

  BaseDefine::ResetForTests();
  // The result holds a value just in the run that drew the role. A later start finds the
  // preference set and returns nothing, while the stored number stays the same.
  EXPECT_FALSE(BaseDefine::GetRoleIndex().has_value());
  EXPECT_EQ(std::to_string(PlayerPrefs::GetInt("Role")), *drawn);

  // A stored 0 counts as missing.
  PlayerPrefs::SetInt("Role", 0);
  BaseDefine::ResetForTests();
  EXPECT_TRUE(BaseDefine::GetRoleIndex().has_value());
  EXPECT_NE(PlayerPrefs::GetInt("Role"), 0);
}

TEST_F(BaseDefineTest, OfflineUrlNeedsAUrlAndAUserId) {
  struct Case {
    const char* url;
    int64_t userId;
    const char* expected;
  };
  for (const Case& c : {Case{"", 5, ""}, Case{"http://notice", 0, ""}, Case{"http://notice", -2, ""},
                        Case{"http://notice", 7, "http://notice/getNoticeMsg?uid=7"}}) {
    // OfflineNotifyUrl and UserId return references, so these assignments change the store itself.
    // Ids of 0 and below count as no user.
    BaseDefine::OfflineNotifyUrl() = c.url;
    BaseDefine::UserId() = c.userId;
    EXPECT_EQ(BaseDefine::GetOfflineUrl(), c.expected) << c.url << " " << c.userId;
  }
}

TEST_F(BaseDefineTest, FeedUrlIsStoredOnlyWhenGiven) {
  EXPECT_EQ(BaseDefine::GetFeedUrl(), Settings().feedUrl);
  BaseDefine::SaveFeedUrl("");
  // HasKey is asked because reading the text could not tell a missing preference from a stored
  // empty one.
  EXPECT_FALSE(PlayerPrefs::HasKey("FeedUrl"));
  BaseDefine::SaveFeedUrl("http://feed/report?");
  EXPECT_EQ(BaseDefine::FeedUrl(), "http://feed/report?");
  EXPECT_EQ(BaseDefine::GetFeedUrl(), "http://feed/report?");
}

TEST_F(BaseDefineTest, CountryFallsBackToUSWhenTheJavaCallFails) {
  engine::JavaBridge::Register("com.vantorplay.device.DeviceUtils", "GetCountry",
                               [](const engine::JavaArgs&) { return engine::JavaValue("DE"); });
  EXPECT_EQ(BaseDefine::GetCountry(), "DE");
  // Without a registered handler the call fails, which is the case that gives "US".
  engine::JavaBridge::Unregister("com.vantorplay.device.DeviceUtils", "GetCountry");
  EXPECT_EQ(BaseDefine::GetCountry(), "US");
}

TEST_F(BaseDefineTest, TextFilesRoundTripAndUnreadableFilesGiveEmptyText) {
  BaseDefine::SaveToFile(File("guide.json"), "[{\"type\":0}]");
  EXPECT_EQ(BaseDefine::LoadFromFile(File("guide.json")), "[{\"type\":0}]");

  engine::LogCapture log;
  EXPECT_EQ(BaseDefine::LoadFromFile(File("missing.json")), "");
  // The parent folder does not exist and is not created, so the write fails. It is reported
  // through the log alone; together with the failed read above that makes two errors.
  BaseDefine::SaveToFile(File("no-such-folder/x.txt"), "x");
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
}
