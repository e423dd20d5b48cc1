/*
 * Parses short JSON answers, hands them to SSOAnswerSteps and checks what arrives in BaseDefine
 * and PlayerPrefs. That state is static, so calls within one test build on each other and their
 * order matters: several tests store a good value first, then send an answer that lacks or spoils
 * it, to see what stays. ApplyServers reports trouble through its result and an error text,
 * ApplyManifest through the log. Log checks run only when vtest::kClientLogOn is set.
 */
#include "startup/SSOAnswerSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigStoreFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/log/LogCapture.h"
#include "support/ClientLog.h"

using engine::PlayerPrefs;

namespace {

class SSOAnswerStepsTest : public vtest::ConfigStoreTest {
 protected:
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. A text that does not
  // parse marks the test failed and yields a default record, so the caller still runs on.
  static GameStartJsonObject Answer(const char* json) {
    std::optional<GameStartJsonObject> answer = GameStartJsonObject::Parse(json);
    EXPECT_TRUE(answer.has_value()) << json;
    return answer.value_or(GameStartJsonObject{});
  }
};

// The iterator pair selects the vector's range constructor. Each char becomes its unsigned value,
// so "\xfb" compares as 0xFB even where char is signed.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST_F(SSOAnswerStepsTest, ServersAreStoredAndLogged) {
  engine::LogCapture log;
  std::string error;
  ASSERT_TRUE(SSOAnswerSteps::ApplyServers(
      Answer(R"({"succ": true, "bd_url": "http://cdn1/;http://cdn2/", "s_url": "game:9000", "bundle_size": 8})"),
      error));
  // Only the first entry of the semicolon list becomes the CDN URL, with "android/" appended to
  // it.
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://cdn1/android/");
  EXPECT_EQ(BaseDefine::SERVER_GAME_URL(), "game:9000");
  EXPECT_EQ(BaseDefine::BundleSize(), 8);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("CDN http://cdn1/android/"));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("GameURL game:9000"));
}

TEST_F(SSOAnswerStepsTest, BundleSizeIsTakenUnlessNegative) {
  std::string error;
  ASSERT_TRUE(SSOAnswerSteps::ApplyServers(Answer(R"({"bd_url": "http://c/", "bundle_size": -4})"), error));
  // The -4 is refused and the 5 from before the call stays.
  EXPECT_EQ(BaseDefine::BundleSize(), 5);
  ASSERT_TRUE(SSOAnswerSteps::ApplyServers(Answer(R"({"bd_url": "http://c/"})"), error));
  // A missing key is not the same as a negative one: the record's default is 0, which is not
  // negative, so it replaces the 5.
  EXPECT_EQ(BaseDefine::BundleSize(), 0);
}

TEST_F(SSOAnswerStepsTest, AnswerWithoutUsableContentNetworkFails) {
  std::string error;
  // Nothing is stored yet, so a missing list has nothing to fall back on, even with "succ" true.
  EXPECT_FALSE(SSOAnswerSteps::ApplyServers(Answer(R"({"succ": true})"), error));
  EXPECT_FALSE(error.empty());

  // After a success a missing list keeps the earlier one, an empty one fails.
  ASSERT_TRUE(SSOAnswerSteps::ApplyServers(Answer(R"({"bd_url": "http://c/"})"), error));
  EXPECT_TRUE(SSOAnswerSteps::ApplyServers(Answer(R"({"s_url": "g:1"})"), error));
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://c/android/");
  // Drops the text of the first failure, so the check below proves that this call wrote its own
  // reason.
  error.clear();
  // ";" is present but holds only empty entries; unlike a missing key, it does not fall back to
  // the stored URL.
  EXPECT_FALSE(SSOAnswerSteps::ApplyServers(Answer(R"({"bd_url": ";"})"), error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SSOAnswerStepsTest, AccountAndServiceUrlsAreStored) {
  SSOAnswerSteps::ApplyAccount(Answer(R"({"sid": 4, "feed_url": "http://feed/", "au_k": "key", "uid": 77,
                                          "s_h_url": "http://notice", "up_icon": "http://up/put"})"));
  EXPECT_EQ(BaseDefine::ServerId(), 4);
  EXPECT_EQ(BaseDefine::GetFeedUrl(), "http://feed/");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "key");
  EXPECT_EQ(BaseDefine::UserId(), 77);
  EXPECT_EQ(BaseDefine::OfflineNotifyUrl(), "http://notice");
  // Built from two stored values: the notice URL, then "/getNoticeMsg?uid=", then the user id 77.
  EXPECT_EQ(BaseDefine::GetOfflineUrl(), "http://notice/getNoticeMsg?uid=77");
  EXPECT_EQ(PlayerPrefs::GetString("NotifyUrl"), "http://notice");
  EXPECT_EQ(PlayerPrefs::GetString("UserId"), "77");
  EXPECT_EQ(PlayerPrefs::GetString("SenderId"), Settings().pushSenderId);
  EXPECT_EQ(BaseDefine::UploadHeaderImageURL(), "http://up/put");
  // Without "down_icon" the value stays empty; a lone "/" is stored only when the key is there
  // with an empty text.
  EXPECT_EQ(BaseDefine::DownloadHeaderImageURL(), "");
}

TEST_F(SSOAnswerStepsTest, MissingOptionalUrlsLeaveTheStoreAlone) {
  // Seeds values that differ from those in the answer, so that both an overwrite and a reset would
  // show.
  BaseDefine::OfflineNotifyUrl() = "http://old-notice";
  BaseDefine::SaveAuthKey("old", 3);
  SSOAnswerSteps::ApplyAccount(Answer(R"({"uid": 9})"));
  EXPECT_EQ(BaseDefine::OfflineNotifyUrl(), "http://old-notice");
  EXPECT_FALSE(PlayerPrefs::HasKey("NotifyUrl"));
  EXPECT_EQ(BaseDefine::UserId(), 3);  // no auth key: the identity stays
}

TEST_F(SSOAnswerStepsTest, DownloadIconUrlEndsWithOneSlash) {
  struct Case {
    const char* json;
    const char* stored;
  };
  for (const Case& c : {Case{R"({"down_icon": "http://img/heads"})", "http://img/heads/"},
                        Case{R"({"down_icon": "http://img/heads/"})", "http://img/heads/"},
                        Case{R"({"down_icon": ""})", "/"}}) {
    SSOAnswerSteps::ApplyAccount(Answer(c.json));
    EXPECT_EQ(BaseDefine::DownloadHeaderImageURL(), c.stored) << c.json;
  }
}

TEST_F(SSOAnswerStepsTest, ManifestIsDecodedOrThePreviousBytesKept) {
  {
    // The capture is scoped to this block, so its messages belong to this one answer.
    engine::LogCapture log;
    SSOAnswerSteps::ApplyManifest(Answer(R"({"mf_d": "bm90IGJhc2U2NA="})"));  // length not a multiple of 4
    EXPECT_FALSE(BaseDefine::ManifestFromSSO().has_value());
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Get manifest from SSO failed"));
  }
  // JSON turns \n into a real line break inside the encoded text; the decoder skips it and still
  // reads "aGVsbG8=" as "hello".
  SSOAnswerSteps::ApplyManifest(Answer(R"({"mf_d": "aGVs\nbG8=", "c_bundle": 1})"));
  EXPECT_EQ(BaseDefine::ManifestFromSSO(), Bytes("hello"));
  EXPECT_TRUE(BaseDefine::NeedCheckBundle());

  // In turn: no manifest, a character outside the alphabet, padding in the middle, and three
  // padding signs. Each must leave "hello" from the step above in place.
  for (const char* json : {R"({})", R"({"mf_d": "aGVsbG8*"})", R"({"mf_d": "aG=sbG8="})", R"({"mf_d": "a==="})"}) {
    engine::LogCapture log;
    SSOAnswerSteps::ApplyManifest(Answer(json));
    EXPECT_EQ(BaseDefine::ManifestFromSSO(), Bytes("hello")) << json;
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Get manifest from SSO failed")) << json;
    // The flag follows each answer even when its manifest is refused: it was true after "c_bundle"
    // 1 and falls back when the key is missing.
    EXPECT_FALSE(BaseDefine::NeedCheckBundle());
  }
}

TEST_F(SSOAnswerStepsTest, ManifestDecodingCoversEveryPaddingLength) {
  struct Case {
    const char* encoded;
    const char* decoded;
  };
  // Two, one and no padding signs give one, two and three bytes. The empty text counts as a
  // decoded manifest of zero bytes, not as a failure. "+/+/" covers the last two alphabet values,
  // 62 and 63, which pack into FB FF BF.
  for (const Case& c : {Case{"", ""}, Case{"YQ==", "a"}, Case{"YWI=", "ab"}, Case{"YWJj", "abc"},
                        Case{"+/+/", "\xfb\xff\xbf"}}) {
    SSOAnswerSteps::ApplyManifest(Answer(("{\"mf_d\": \"" + std::string(c.encoded) + "\"}").c_str()));
    EXPECT_EQ(BaseDefine::ManifestFromSSO(), Bytes(c.decoded)) << c.encoded;
  }
}
