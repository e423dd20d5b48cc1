/*
 * Ties the local offline notice to the pause, resume and quit events, and push messaging to the
 * component's life. Start subscribes only if the connector reports no error, and OnDestroy drops
 * the subscriptions. The flag scheduled_ keeps repeated pause events from posting the notice again
 * until a resume clears it.
 */
#include "platform_bridges/OfflineNotifier.h"

#include <exception>

#include "engine/platform/JavaBridge.h"
#include "engine/platform/PushMessaging.h"
#include "foundation/Logger.h"
#include "platform_bridges/NotificationManager.h"
#include "script_host/LuaManager.h"
#include "startup/BaseDefine.h"

void OfflineNotifier::Awake() {
  scheduled_ = false;
  NotificationManager::Instance().CleanNotification();
}

void OfflineNotifier::Start() {
  // Stays non-zero when the field cannot be read, so an exception also ends in the early return
  // below.
  int32_t errorCode = -1;
  try {
    errorCode = engine::JavaBridge::GetStaticField<int32_t>(kConnectorClass, kErrorCodeField);
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("Push messaging unavailable: ") + e.what());
  }
  if (errorCode != 0) return;
  tokenSubscription_ = engine::PushMessaging::SubscribeTokenReceived([](const std::string& token) {
    DeviceToken = token;
    LuaManager::Instance().CallMyFuntion("FCMNotificationDeviceToken", {engine::LuaValue(token)});
  });
  messageSubscription_ = engine::PushMessaging::SubscribeMessageReceived(
      [](const std::string& from, const std::string&) { Logger::Log("Push message received from " + from); });
}

void OfflineNotifier::OnApplicationPause(bool paused) {
  if (paused) {
    if (!scheduled_) {
      // The flag is set afterwards: if scheduling throws, the next pause event tries again.
      ScheduleOfflineNotice();
      scheduled_ = true;
    }
  } else {
    NotificationManager::Instance().CleanNotification();
    scheduled_ = false;
  }
}

void OfflineNotifier::OnApplicationQuit() { ScheduleOfflineNotice(); }

void OfflineNotifier::OnDestroy() {
  engine::PushMessaging::UnsubscribeTokenReceived(tokenSubscription_);
  engine::PushMessaging::UnsubscribeMessageReceived(messageSubscription_);
  tokenSubscription_ = 0;
  messageSubscription_ = 0;
}

void OfflineNotifier::ScheduleOfflineNotice() {
  const std::string url = BaseDefine::GetOfflineUrl();
  if (url.empty()) return;
  // NotificationMessage reads the clock again slightly later, so a difference of, say, -3 ms
  // truncates to "tm" 0.
  const auto now = NotificationManager::Clock::now();
  NotificationManager::Instance().NotificationMessage("", url, now, false, 0);
}
