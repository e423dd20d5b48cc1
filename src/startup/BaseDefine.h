#pragma once
// Static store of the client's configuration and identity: directory and content-network URLs with their
// fail-over indices, servers and settings from the directory answer, device id, auth key and user id.
//
// Filled when first used (from Settings::Current(), the stored preferences and the persistent-data folder) and
// by each directory answer; main thread only. Settable values are reached through reference accessors, so that
// every access sees the initialised store.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BaseDefine {
 public:
  // Download size limits in kilobytes of the size-prompt rule.
  static constexpr int DOWNLOAD_SHOWTIP_SIZE_WIFI = 15360;
  static constexpr int DOWNLOAD_SHOWTIP_SIZE_4G = 10240;

  static constexpr const char* kDeviceIdFile = "dvid.bin";
  static constexpr const char* kAuthFile = "uvid.bin";
  static constexpr const char* kPlayerIconsFolder = "playericons";

  // Current directory base URL. The index is clamped into the list and kept clamped; an empty list logs an error
  // and answers empty text.
  static std::string SERVER_SSO_URL();
  static int SERVER_SSO_COUNT();
  static int SSOUrlIndex();
  // Next directory URL, cyclic.
  static void ChangeSSOPath();
  // Stores the index as "SSOIndex" so the next start begins with the URL that led into the game.
  static void SaveCurrentSSOIndex();

  // Content-network list from ";"-separated text (empty parts dropped, index back to 0); nothing for none.
  // Only http and https bases are taken: any other (a "file://" folder, say) is logged and skipped.
  static void SetCDNPath(const std::optional<std::string>& list);
  static void ChangeCDNPath();
  // Current content-network base + platform folder; empty text, with an error logged, when there is no entry.
  static std::string SERVER_CDN_URL();
  // Folder appended to content-network URLs: "android/" here.
  static const std::string& PLATFROM_FOLDER();

  // Values set from the directory answer.
  static std::string& SERVER_GAME_URL();
  static int& BundleSize();
  static std::string& UploadHeaderImageURL();
  static std::string& DownloadHeaderImageURL();
  static std::string& OfflineNotifyUrl();
  static int64_t& UserId();
  static int& CheckBundle();
  static int& ServerId();
  static std::string& FeedUrl();
  // Remote manifest bytes (Base64-decoded answer field); none until an answer carried them.
  static std::optional<std::vector<uint8_t>>& ManifestFromSSO();

  // Build settings taken from Settings at first use.
  static const std::string& SSOHostName();
  static const std::string& SupportAppKey();
  static const std::string& SupportDomain();
  static const std::string& SupportAppId();
  static const std::string& PushSenderId();

  // 0 on iOS, 1 on Android, 2 elsewhere.
  static int GetServerPlatformType();
  static std::string GetChannelName() { return "vantor_google"; }
  // "1" or "2" when the role was drawn at this start, else none.
  static std::optional<std::string> GetRoleIndex();

  // Cached id, else "dvid.bin", else the preference "DeviceId", else the Java layer's id or a new GUID (saved).
  static std::string GetDeviceId();
  // The stored auth key, or empty text. A secret: never logged.
  static std::string GetAuthKey();
  static std::string GetUserId();
  // Nothing for an empty key; otherwise stores key and user id in "uvid.bin" and the preference "AuthKey".
  static void SaveAuthKey(std::string_view authKey, int64_t userId);
  static void SaveFeedUrl(std::string_view url);
  static std::string GetFeedUrl();
  // "<OfflineNotifyUrl>/getNoticeMsg?uid=<UserId>", or empty without a URL or a user id.
  static std::string GetOfflineUrl();
  // The Java layer's country; "US" when the call fails.
  static std::string GetCountry();
  static bool NeedCheckBundle() { return CheckBundle() == 1; }

  // Whole text of a file; empty text, logged, on any failure.
  static std::string LoadFromFile(const std::string& path);
  // Replaces the file whole (temporary file and rename); a failure is logged and ignored.
  static void SaveToFile(const std::string& path, std::string_view text);

  // Forgets everything, so the next use initialises the store again from the current settings, preferences and
  // persistent-data folder.
  static void ResetForTests();

 private:
  static void SaveDeviceId(const std::string& id);
};
