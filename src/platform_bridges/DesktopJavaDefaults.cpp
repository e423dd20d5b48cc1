#include "platform_bridges/DesktopJavaDefaults.h"

#include <initializer_list>

#include "engine/platform/JavaBridge.h"
#include "platform_bridges/GoogleCheckout.h"
#include "platform_bridges/NotificationManager.h"
#include "platform_bridges/OfflineNotifier.h"
#include "platform_bridges/PlatformUtilies.h"
#include "platform_bridges/SocialNetworkConnector.h"
#include "platform_bridges/Tracker.h"

namespace {

void Neutral(const char* className, std::initializer_list<const char*> methods) {
  for (const char* method : methods) {
    engine::JavaBridge::Register(className, method, [](const engine::JavaArgs&) { return engine::JavaValue(); });
  }
}

}  // namespace

void DesktopJavaDefaults::Install() {
  // Attribution and partner tracking: the SDKs behind these are not on a desktop.
  Neutral(Tracker::kBridgeClass, {"sendTrackingWithEvent", "sendTrackingWithEventExt", "setCustomUserId",
                                  "setTeagentRegister", "setTeagentUserUniqueID", "setTeagentPurchase"});
  // No store, sign-in, notification or picture services: calls succeed and nothing answers.
  Neutral(GoogleCheckout::kBridgeClass, {"initSDK", "initProductList", "pay", "consumeProduct"});
  Neutral(SocialNetworkConnector::kVKBridge, {"initSDK", "login", "logout"});
  Neutral(SocialNetworkConnector::kGoogleBridge,
          {"initSDK", "login", "logout", "checkGooglePlusGames", "cleanDefaultAccount", "showGoogleLeaderBoard",
           "showGoogleAchievement", "unlockGoogleAchievement", "sendGoogleLeaderBoardScore"});
  Neutral(NotificationManager::kBridgeClass, {NotificationManager::kBridgeMethod});
  Neutral(PlatformUtilies::kImageBridge, {"getLocalImagePath", "scanFile"});
  Neutral(PlatformUtilies::kUtilityBridge, {"setClipboardContent", "shareContent"});
  // No deep link started this program.
  engine::JavaBridge::Register(PlatformUtilies::kGoogleBridge, "GetDeepLinkPath",
                               [](const engine::JavaArgs&) { return engine::JavaValue(std::string()); });
  // Push works through the engine's push-messaging stand-in, which the player may feed.
  engine::JavaBridge::Register(OfflineNotifier::kConnectorClass, OfflineNotifier::kErrorCodeField,
                               [](const engine::JavaArgs&) { return engine::JavaValue(0); });
}
