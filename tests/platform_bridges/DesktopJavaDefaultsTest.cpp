/*
 * Runs the bridge facades against the handlers that DesktopJavaDefaults installs, with no recorder
 * in between. SetUp opens a scratch preferences file, resets the Java bridge and installs the
 * defaults; the test then calls payment, social, notification and utility functions in turn, and
 * finally lets an OfflineNotifier register for push.
 */
#include "platform_bridges/DesktopJavaDefaults.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/PushMessaging.h"
#include "platform_bridges/NotificationManager.h"
#include "platform_bridges/OfflineNotifier.h"
#include "platform_bridges/PaymentManager.h"
#include "platform_bridges/PlatformUtilies.h"
#include "platform_bridges/SocialNetworkConnector.h"
#include "support/EngineTest.h"
#include "support/LoopbackHttpServer.h"

namespace {

class DesktopJavaDefaultsTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir_.File("prefs.sqlite")));
    // The reset comes first because it would otherwise wipe the handlers that Install has just
    // registered.
    engine::JavaBridge::ResetToDefaults();
    DesktopJavaDefaults::Install();
  }
  void TearDown() override {
    PaymentManager::DestroyAll();
    PaymentManager::SetChannel(nullptr);
    SocialNetworkConnector::ResetForTests();
    engine::PushMessaging::ResetForTests();
    EngineTest::TearDown();
    // The preferences file lies in dir_, which is destroyed after TearDown, so it is closed while
    // its folder still exists.
    engine::PlayerPrefs::Close();
    engine::JavaBridge::ResetToDefaults();
  }
  vtest::ScratchDir dir_;
};

// Scripts run unchanged on the desktop: every bridge call answers without an error.
TEST_F(DesktopJavaDefaultsTest, EveryBridgeCallSucceedsOnTheDesktop) {
  // One throwing call ends the block and skips the rest, so a failure here points at the first bad
  // call only. The login functions get null callbacks on purpose: they must cope with a caller
  // that wants no answer.
  EXPECT_NO_THROW({
    PaymentManager::InitProductList("a");
    PaymentManager::Pay(1, 2, "sku", "order", 1.0, 3, "name", "ext", 0);
    PaymentManager::FinishPay("sku");
    SocialNetworkConnector::LoginVK(nullptr);
    SocialNetworkConnector::LogoutVK();
    SocialNetworkConnector::LoginGooglePlus(nullptr);
    SocialNetworkConnector::CheckGooglePlusGames(nullptr);
    SocialNetworkConnector::LogoutGooglePlus();
    SocialNetworkConnector::CleanGooglePlusAccount();
    SocialNetworkConnector::showGoogleLeaderBoard();
    SocialNetworkConnector::showGoogleAchievement();
    SocialNetworkConnector::unlockGoogleAchievement("a");
    SocialNetworkConnector::sendGoogleLeaderBoardScore("b", 1);
    NotificationManager::Instance().NotificationMessage("c", "u", NotificationManager::Clock::now(), false, 1);
    NotificationManager::Instance().CleanNotification();
    PlatformUtilies::LaunchImageChooser("a", "b");
    PlatformUtilies::ScanAndroidFile("/x");
    EXPECT_EQ(PlatformUtilies::GetDeepLinkPath(), "");
  });
  // Registration is not expected at once; the component gets one frame to run before the flag is
  // read.
  OfflineNotifier* notifier = engine::GameObject::Create("n")->AddComponent<OfflineNotifier>();
  Frames(1);
  EXPECT_TRUE(notifier->pushRegistered());
}

}  // namespace
