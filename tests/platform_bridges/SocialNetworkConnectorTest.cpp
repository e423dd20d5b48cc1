#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/log/LogCapture.h"
#include "engine/platform/FacebookSdk.h"
#include "engine/platform/JavaBridge.h"
#include "platform_bridges/BridgeTestSupport.h"
#include "platform_bridges/SocialNetworkConnector.h"
#include "support/ClientLog.h"
#include "support/EngineTest.h"

using engine::FacebookSdk;
using engine::JavaArgs;
using Social = SocialNetworkConnector;

namespace {

using Names = std::vector<std::string>;

class SocialNetworkConnectorTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Social::ResetForTests();
    FacebookSdk::ResetForTests();
    java_.Record(Social::kVKBridge, {"initSDK", "login", "logout"});
    java_.Record(Social::kGoogleBridge,
                 {"initSDK", "login", "logout", "checkGooglePlusGames", "cleanDefaultAccount", "showGoogleLeaderBoard",
                  "showGoogleAchievement", "unlockGoogleAchievement", "sendGoogleLeaderBoardScore"});
  }
  void TearDown() override {
    // Runs while the fixture still exists: the stored callbacks hold a pointer to it through
    // Collect() and must not outlive it.
    Social::ResetForTests();
    FacebookSdk::ResetForTests();
    EngineTest::TearDown();
  }

  Social::TextCallback Collect() {
    return [this](const std::string& text) { got_.push_back(text); };
  }
  // Delivers a bridge answer to the receiver object as the Java layer does, in the next frame.
  void Answer(const char* object, const char* method, const std::string& json) {
    // Posting only queues the answer; the frame that follows delivers it, so the effects can be
    // checked once this helper returns.
    engine::JavaBridge::PostAnswer(object, method, json);
    Frames(1);
  }
  // Counts live roots only, so a destroyed object that is still listed is not taken for a second
  // receiver.
  size_t Count(const char* name) const {
    size_t n = 0;
    for (engine::GameObject* root : engine::Engine::Instance().roots())
      if (root->IsAlive() && root->name() == name) ++n;
    return n;
  }

  vtest::JavaRecorder java_;
  std::vector<std::string> got_;
  engine::LogCapture log_;
};

TEST_F(SocialNetworkConnectorTest, GoogleSignInMakesOneReceiverAndFollowsTheAnswers) {
  Social::LoginGooglePlus(Collect());
  // A repeated sign-in reuses the receiver but asks Java to initialise again, hence two initSDK
  // calls and one object.
  Social::LoginGooglePlus(Collect());
  EXPECT_EQ(Count("googleplusobj"), 1u);
  ASSERT_EQ(java_.Methods(), (Names{"initSDK", "initSDK"}));
  EXPECT_EQ(java_.calls[0].args, (JavaArgs{"googleplusobj", "GooglePlusCallback"}));

  java_.calls.clear();
  // Init only reports whether Google Play is there; the connector itself then asks for login, with
  // no further call from the test.
  Answer("googleplusobj", "GooglePlusCallback", R"({"act": 1, "supportGP": true})");
  EXPECT_TRUE(Social::GooglePlayAvailable());
  EXPECT_EQ(java_.Methods(), Names{"login"});

  Answer("googleplusobj", "GooglePlusCallback", R"({"act": 2, "err": 1, "ext": "account"})");
  Answer("googleplusobj", "GooglePlusCallback", R"({"act": 2, "err": 0})");
  Answer("googleplusobj", "GooglePlusCallback", R"({"act": 103, "err": 1})");
  Answer("googleplusobj", "GooglePlusCallback", R"({"act": 103, "err": 5})");
  Answer("googleplusobj", "GooglePlusCallback", R"({"act": 9, "err": 1})");
  // Five answers give four texts. Act 2 yields the ext text when err is 1 and "-200" otherwise,
  // act 103 yields "GamesSucc" or "GameFail" by the same rule, and the unknown act 9 reports
  // nothing.
  EXPECT_EQ(got_, (Names{"account", "-200", "GamesSucc", "GameFail"}));
}

TEST_F(SocialNetworkConnectorTest, GooglePlayUnavailableGivesMinus100AndNoLogin) {
  Social::LoginGooglePlus(Collect());
  // Forgets initSDK, so the empty list at the end proves that no login followed.
  java_.calls.clear();
  Answer("googleplusobj", "GooglePlusCallback", R"({"act": 1, "supportGP": false})");
  EXPECT_EQ(got_, Names{"-100"});
  EXPECT_TRUE(java_.calls.empty());
}

TEST_F(SocialNetworkConnectorTest, AFailureInsideTheSuccessCallbackIsCaughtAndLogged) {
  // The throw happens while the answer is being delivered; if it were not caught there, it would
  // escape from the frame and fail the test even with the client log off.
  Social::LoginGooglePlus([](const std::string&) { throw std::runtime_error("script broke"); });
  Answer("googleplusobj", "GooglePlusCallback", R"({"act": 2, "err": 1, "ext": "a"})");
  if (vtest::kClientLogOn) EXPECT_TRUE(log_.Contains("GooglePlusCallback Fail2:script broke"));
}

TEST_F(SocialNetworkConnectorTest, VKSignInAsksForLoginOnInitAndReportsTheResult) {
  Social::LogoutVK();  // before any sign-in: nothing
  EXPECT_TRUE(java_.calls.empty());

  Social::LoginVK(Collect());
  EXPECT_EQ(Count("vkobj"), 1u);
  EXPECT_EQ(java_.calls[0].args, (JavaArgs{"vkobj", "VKCallback"}));
  // Unlike the Google answer, this one carries no availability flag; login follows from act 1
  // alone.
  Answer("vkobj", "VKCallback", R"({"act": 1})");
  Answer("vkobj", "VKCallback", R"({"act": 2, "err": 1, "ext": "vk-id"})");
  Answer("vkobj", "VKCallback", R"({"act": 2, "err": 3})");
  // Now that the receiver exists, the same call that did nothing at the start reaches Java.
  Social::LogoutVK();
  EXPECT_EQ(java_.Methods(), (Names{"initSDK", "login", "logout"}));
  EXPECT_EQ(got_, (Names{"vk-id", "-200"}));
}

// A script that retries the sign-in from inside its callback replaces the callback while it runs.
TEST_F(SocialNetworkConnectorTest, ACallbackThatSignsInAgainKeepsRunningSafely) {
  const std::string tag(64, 'r');  // held on the heap by the callback
  Social::LoginVK([this, tag](const std::string& text) {
    // This replaces the stored callback while the old one is still running. The next line reads
    // the captured tag, so whoever invokes the callback must keep it alive until it returns and
    // not run it straight from the slot being overwritten.
    Social::LoginVK(Collect());
    got_.push_back(tag.substr(0, 1) + text);
  });
  Answer("vkobj", "VKCallback", R"({"act": 2, "err": 3})");
  Answer("vkobj", "VKCallback", R"({"act": 2, "err": 1, "ext": "vk-id"})");
  // The first answer went to the outer callback, hence the "r"; the second went to the plain
  // collector installed during the first.
  EXPECT_EQ(got_, (Names{"r-200", "vk-id"}));
}

TEST_F(SocialNetworkConnectorTest, GoogleOperationsNeedTheReceiverAndDestoryAllKeepsTheCallbacks) {
  Social::showGoogleLeaderBoard();
  Social::unlockGoogleAchievement("ach");
  EXPECT_TRUE(java_.calls.empty());

  // Creates the receiver without initSDK, after which the operations that were ignored above reach
  // the bridge.
  Social::CheckGooglePlusGames(Collect());
  Social::unlockGoogleAchievement("ach");
  Social::sendGoogleLeaderBoardScore("board", 1234);
  Social::CleanGooglePlusAccount();
  EXPECT_EQ(java_.Methods(), (Names{"checkGooglePlusGames", "unlockGoogleAchievement", "sendGoogleLeaderBoardScore",
                                    "cleanDefaultAccount"}));
  EXPECT_EQ(java_.calls[2].args, (JavaArgs{"board", 1234}));

  Social::DestoryAll();
  Frames(1);
  EXPECT_EQ(Count("googleplusobj"), 0u);
  java_.calls.clear();
  // With the receiver gone, logging out is ignored again, just as the operations were before it
  // existed.
  Social::LogoutGooglePlus();
  EXPECT_TRUE(java_.calls.empty());
  // The callback survived: a new receiver hands it the next answer.
  Social::CheckGooglePlusGames(Social::TextCallback(Collect()));
  Answer("googleplusobj", "GooglePlusCallback", R"({"act": 103, "err": 1})");
  EXPECT_EQ(got_, Names{"GamesSucc"});
}

TEST_F(SocialNetworkConnectorTest, FacebookSignInInitialisesFirstAndReportsTheUserIdOrEmpty) {
  // Keeps the SDK from answering by itself, so init and login can be completed one at a time and
  // the state between them inspected.
  FacebookSdk::SetAutoAnswer(false);
  Social::LoginFacebook(Collect());
  EXPECT_TRUE(got_.empty());
  FacebookSdk::CompleteInit();
  // The login request was held back until init completed; only now has it gone out with its
  // permissions.
  EXPECT_EQ(FacebookSdk::LastPermissions(), Names{"public_profile"});
  FacebookSdk::Result ok;
  ok.userId = "fb-1";
  FacebookSdk::CompleteLogin(ok);
  // Signed in now: the next sign-in answers at once.
  Social::LoginFacebook(Collect());
  // Without this the next sign-in would again be answered from the existing login and could not be
  // made to fail.
  FacebookSdk::LogOut();
  Social::LoginFacebook(Collect());
  FacebookSdk::Result failed;
  failed.error = "denied";
  FacebookSdk::CompleteLogin(failed);
  Social::LoginFacebook(Collect());
  FacebookSdk::SetLoggedIn("");
  FacebookSdk::CompleteLogin(std::nullopt);  // no result object: the current token's id, none here
  // One text per sign-in: the id from the result, the id of the existing login, an empty text for
  // the error, and the empty token id for the missing result.
  EXPECT_EQ(got_, (Names{"fb-1", "fb-1", "", ""}));
}

TEST_F(SocialNetworkConnectorTest, FacebookShareReportsOnlyACompletedShareAndAppLinksGiveTheirTarget) {
  FacebookSdk::SetAutoAnswer(false);
  FacebookSdk::CompleteInit();
  FacebookSdk::Result cancelled;
  cancelled.cancelled = true;
  // The raw result is filled in although the share was cancelled, so the check shows that the
  // cancel flag alone suppresses the callback.
  cancelled.rawResult = "post";
  Social::ShareToFacebook("https://x.invalid/c", "t", "d", "", Collect());
  EXPECT_EQ(FacebookSdk::LastShare()->photoUrl, "");
  FacebookSdk::CompleteShare(cancelled);
  EXPECT_TRUE(got_.empty());
  Social::ShareToFacebook("https://x.invalid/c", "t", "d", "p", Collect());
  FacebookSdk::Result shared;
  shared.rawResult = "post-1";
  FacebookSdk::CompleteShare(shared);

  Social::GetFacebookAppLinkData(Collect());
  FacebookSdk::Result link;
  link.targetUrl = "https://x.invalid/t";
  FacebookSdk::CompleteAppLink(link);
  Social::GetFacebookAppLinkData(Collect());
  // Missing link data is still reported, as an empty text, while a cancelled share reports
  // nothing.
  FacebookSdk::CompleteAppLink(std::nullopt);
  // Game Center answers at once with an empty text, which is the last entry expected below.
  Social::LoginGameCenter(Collect());
  EXPECT_EQ(got_, (Names{"post-1", "https://x.invalid/t", "", ""}));
}

TEST_F(SocialNetworkConnectorTest, OnThisDesktopFacebookSignInFailsAtOnceWithAnEmptyText) {
  // Automatic answers are left on here, so the result is there when the call returns, without any
  // frame.
  Social::LoginFacebook(Collect());
  EXPECT_EQ(got_, Names{""});
}

}  // namespace
