#pragma once
// Local notifications through the Java notification bridge: one JSON text per notification ("id", "day",
// "con", "tm" seconds until due, "url" when given), and a call without one to clear them all. The stored
// preference "gcm" other than 0 switches both off.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class NotificationManager {
 public:
  using Clock = std::chrono::system_clock;

  static constexpr const char* kBridgeClass = "com.vantorplay.desktopnotify.NotifyBridge";
  static constexpr const char* kBridgeMethod = "activeNotification";
  static constexpr const char* kDisablePref = "gcm";

  static NotificationManager& Instance();

  // Failures of the Java call reach the caller.
  void NotificationMessage(const std::string& content, const std::string& url, Clock::time_point due, bool day,
                           int32_t id);
  void CleanNotification();

  // The JSON text of one notification; "tm" is the whole seconds from `now` to `due`, truncated.
  static std::string BuildJson(const std::string& content, const std::string& url, Clock::time_point due,
                               Clock::time_point now, bool day, int32_t id);
  static bool Disabled();

 private:
  NotificationManager() = default;
};
