#pragma once
// Build settings of the start-up (directory URLs, default servers, service keys), read from a JSON settings file.
//
// The compiled-in values are the defaults; a settings file overrides the keys it names and leaves the others.
// Keys: "sso_urls" (array of texts), "sso_host", "game_server_url", "feed_url", "support_app_key",
// "support_domain", "support_app_id", "push_sender_id" (texts). Unknown keys are ignored. BaseDefine takes its
// copy when it is first used, so a file is loaded before that.
#include <string>
#include <string_view>
#include <vector>

class Settings {
 public:
  // Directory service base URLs, each ending in "/api2/", tried in order.
  std::vector<std::string> ssoUrls{"http://127.0.0.1:8080/api2/", "http://127.0.0.1:8081/api2/"};
  // Host name of the directory that the start-up resolves; only the address family of the answer is used.
  std::string ssoHost = "localhost";
  // Game server "host:port" until a directory answer names one.
  std::string gameServerUrl = "127.0.0.1:8090";
  // Report URL used while no directory answer gave one.
  std::string feedUrl = "http://127.0.0.1:8080/grandpeak/mobile/inputGrandpeak.do?pl=0&";
  // Customer-support chat service: app key, service domain, app id.
  std::string supportAppKey = "vantor_00000000000000000000000000000000";
  std::string supportDomain = "support.vantorplay.invalid";
  std::string supportAppId = "vantor_platform_00000000-0000-0000-0000-000000000000";
  // Push-messaging sender id (12 decimal digits).
  std::string pushSenderId = "000000000000";

  // The settings in use (the compiled-in defaults until a load succeeds).
  static const Settings& Current();

  // Replace the settings in use with the defaults overridden by the JSON object in the file or text.
  // A missing, unreadable or malformed file, or a known key of the wrong type, is logged with its reason and
  // changes nothing (false).
  static bool LoadFile(const std::string& path);
  static bool LoadText(std::string_view text, std::string_view origin = "settings text");
  static void ResetToDefaults();

  // The defaults overridden by `text`; false with the reason in `error` (this and `out` untouched on failure).
  static bool Parse(std::string_view text, Settings& out, std::string& error);
};
