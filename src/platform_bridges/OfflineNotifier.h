#pragma once
// Scene component for notifications: registers for the push token and hands it to the scripts
// ("FCMNotificationDeviceToken"), clears scheduled notifications while the game is in front, and schedules
// the server's offline notice once per background period and when the game quits.
#include <string>

#include "engine/core/Behaviour.h"

class OfflineNotifier : public engine::Behaviour {
 public:
  static constexpr const char* kConnectorClass = "com.vantorplay.googleplatform.GoogleConnector";
  // A static int field of the connector class (not a method); 0 means push works.
  static constexpr const char* kErrorCodeField = "errorcode";

  // The last push token received.
  static inline std::string DeviceToken;
  static void RegisterIOSNotification() {}

  bool scheduled() const { return scheduled_; }
  bool pushRegistered() const { return tokenSubscription_ != 0; }

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // The offline notice from the directory's URL, due now; nothing when the URL is empty.
  static void ScheduleOfflineNotice();

 private:
  bool scheduled_ = false;
  int tokenSubscription_ = 0;
  int messageSubscription_ = 0;
};
