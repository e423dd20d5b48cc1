/*
 * Exercises the JSON text built for one notification and the way OfflineNotifier drives the Java
 * bridge on creation, pause, resume, quit and push registration. The fixture records calls to the
 * bridge method, so a test raises an engine event and then reads the calls back through
 * BridgeCalls(), where an empty string stands for a clear. BaseDefine, PushMessaging, the
 * preferences, the device token and the Lua state outlive a single test, so the fixture resets
 * them in its setup, its teardown or both. A test that expects an offline notice has to set the
 * URL before it pauses the engine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/PushMessaging.h"
#include "platform_bridges/BridgeTestSupport.h"
#include "platform_bridges/NotificationManager.h"
#include "platform_bridges/OfflineNotifier.h"
#include "script_host/LuaManager.h"
#include "startup/BaseDefine.h"
#include "support/EngineTest.h"
#include "support/LoopbackHttpServer.h"

using engine::JavaValue;
using namespace std::chrono_literals;

namespace {

TEST(NotificationJsonTest, KeysInOrderWithTruncatedSecondsAndNoUrlWhenEmpty) {
  // The same instant is passed in as the current time, so the delay is exact: 90500 ms gives "tm"
  // 90 on any machine, however slow.
  const auto now = NotificationManager::Clock::now();
  EXPECT_EQ(NotificationManager::BuildJson("Come back", "https://x.invalid/n", now + 90500ms, now, true, 7),
            R"({"id":7,"day":true,"con":"Come back","tm":90,"url":"https://x.invalid/n"})");
  // A past time is not clamped: -1500 ms is cut toward zero to -1, where flooring would give -2.
  // An empty URL drops its key, while an empty text stays as "con".
  EXPECT_EQ(NotificationManager::BuildJson("", "", now - 1500ms, now, false, 0),
            R"({"id":0,"day":false,"con":"","tm":-1})");
}

// Script texts and the server's offline URL may hold broken UTF-8; the bridge still gets its JSON.
TEST(NotificationJsonTest, InvalidUtf8IsReplacedInsteadOfThrowing) {
  const auto now = NotificationManager::Clock::now();
  std::string json;
  // The first text ends after the lead byte C3 of a two-byte character, and FF never occurs in
  // UTF-8. Each becomes U+FFFD, the bytes EF BF BD.
  ASSERT_NO_THROW(json = NotificationManager::BuildJson("caf\xC3", "http://x.invalid/\xFF", now, now, false, 1));
  EXPECT_EQ(json, "{\"id\":1,\"day\":false,\"con\":\"caf\xEF\xBF\xBD\",\"tm\":0,\"url\":\"http://x.invalid/\xEF\xBF\xBD\"}");
}

class NotificationTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir_.File("prefs.sqlite")));
    BaseDefine::ResetForTests();
    engine::PushMessaging::ResetForTests();
    OfflineNotifier::DeviceToken.clear();
    java_.Record(NotificationManager::kBridgeClass, {NotificationManager::kBridgeMethod});
    // Error code 0 lets a new notifier register for push messages; a test that wants the refusal
    // overwrites this field before it creates one.
    java_.Field(OfflineNotifier::kConnectorClass, OfflineNotifier::kErrorCodeField, JavaValue(0));
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::PlayerPrefs::Close();
    BaseDefine::ResetForTests();
    engine::PushMessaging::ResetForTests();
    LuaManager::Instance().DestroyLuaState();
  }

  void SetOfflineUrl() {
    BaseDefine::OfflineNotifyUrl() = "http://notice.invalid";
    BaseDefine::UserId() = 77;
  }
  // The notifications scheduled (JSON texts) and clears (empty), in order.
  std::vector<std::string> BridgeCalls() const {
    std::vector<std::string> out;
    for (const auto& c : java_.calls) {
      if (c.method != NotificationManager::kBridgeMethod) continue;
      // One bridge method carries both requests: a None argument means clear, anything else is the
      // JSON to schedule. Mapping the clear to "" is unambiguous, because JSON text is never
      // empty.
      out.push_back(c.args.at(0).IsNone() ? "" : *c.args.at(0).As<std::string>());
    }
    return out;
  }
  OfflineNotifier* Notifier() {
    OfflineNotifier* n = engine::GameObject::Create("Notifier")->AddComponent<OfflineNotifier>();
    // Callers look at the start-up clear and at pushRegistered() straight after this, so the
    // component gets one frame to start first.
    Frames(1);
    return n;
  }

  vtest::ScratchDir dir_;
  vtest::JavaRecorder java_;
};

TEST_F(NotificationTest, PauseSchedulesTheOfflineNoticeOncePerBackgroundPeriod) {
  SetOfflineUrl();
  OfflineNotifier* n = Notifier();
  // Drops the clear sent on creation, which would otherwise upset the counts and indexes below.
  java_.calls.clear();
  engine::Engine::Instance().SetApplicationPause(true);
  // A second pause with no resume between finds the notice already scheduled, so the bridge still
  // sees one call.
  engine::Engine::Instance().SetApplicationPause(true);
  ASSERT_EQ(BridgeCalls().size(), 1u);
  const nlohmann::json notice = nlohmann::json::parse(BridgeCalls()[0]);
  EXPECT_EQ(notice["url"], "http://notice.invalid/getNoticeMsg?uid=77");
  EXPECT_EQ(notice["tm"], 0);
  EXPECT_EQ(notice["id"], 0);
  EXPECT_EQ(notice["day"], false);
  EXPECT_TRUE(n->scheduled());

  engine::Engine::Instance().SetApplicationPause(false);  // clears and re-arms
  engine::Engine::Instance().SetApplicationPause(true);
  engine::Engine::Instance().SetApplicationQuit();  // schedules whatever the flag says
  const std::vector<std::string> calls = BridgeCalls();
  // In order: the first notice, the clear on resume, the notice of the second pause, and one more
  // on quit although that pause had already scheduled its own.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1], "");
  EXPECT_NE(calls[2], "");
  EXPECT_NE(calls[3], "");
}

TEST_F(NotificationTest, CreationClearsAndWithGcmSetNothingReachesTheBridge) {
  // With a URL set, the silence in the second half can only come from the "gcm" preference and not
  // from a missing address.
  SetOfflineUrl();
  Notifier();
  EXPECT_EQ(BridgeCalls(), std::vector<std::string>{""});

  java_.calls.clear();
  engine::PlayerPrefs::SetInt("gcm", 1);
  Notifier();
  engine::Engine::Instance().SetApplicationPause(true);
  engine::Engine::Instance().SetApplicationPause(false);
  // The preference also holds back a direct request to the manager, not just those that come from
  // the notifier.
  NotificationManager::Instance().NotificationMessage("x", "", NotificationManager::Clock::now(), false, 1);
  EXPECT_TRUE(BridgeCalls().empty());
}

TEST_F(NotificationTest, AnEmptyOfflineUrlSchedulesNothing) {
  Notifier();
  java_.calls.clear();
  engine::Engine::Instance().SetApplicationPause(true);
  EXPECT_TRUE(BridgeCalls().empty());
}

TEST_F(NotificationTest, PushTokenReachesTheScriptsOnlyWhenTheConnectorReportsNoError) {
  LuaManager::Instance().DestroyLuaState();
  // The function must exist before the token is delivered; it copies its argument to a global that
  // the test can read back.
  ASSERT_TRUE(
      LuaManager::Instance().mainState()->DoString("function FCMNotificationDeviceToken(t) GotToken = t end", "test"));
  OfflineNotifier* n = Notifier();
  EXPECT_TRUE(n->pushRegistered());
  engine::PushMessaging::DeliverToken("tok-1");
  EXPECT_EQ(OfflineNotifier::DeviceToken, "tok-1");
  EXPECT_EQ(LuaManager::Instance().mainState()->GetGlobal("GotToken").AsString(), "tok-1");

  engine::Object::Destroy(n->gameObject());
  // After this frame the destroyed notifier must have unsubscribed, or a later token would be
  // handed to a component that is gone.
  Frames(1);
  EXPECT_EQ(engine::PushMessaging::SubscriberCount(), 0u);

  java_.Field(OfflineNotifier::kConnectorClass, OfflineNotifier::kErrorCodeField, JavaValue(3));
  EXPECT_FALSE(Notifier()->pushRegistered());
  EXPECT_EQ(engine::PushMessaging::SubscriberCount(), 0u);
}

}  // namespace
