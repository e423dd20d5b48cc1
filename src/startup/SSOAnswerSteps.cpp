/*
 * Copies a parsed directory answer into BaseDefine, and the notification values into PlayerPrefs
 * too. The three steps share no state of their own; each overwrites some stored values even when
 * the answer lacks them and keeps others.
 */
#include "startup/SSOAnswerSteps.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bundle_update/Base64.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/Logger.h"
#include "startup/BaseDefine.h"

bool SSOAnswerSteps::ApplyServers(const GameStartJsonObject& answer, std::string& error) {
  BaseDefine::SetCDNPath(answer.bd_url);
  BaseDefine::SERVER_GAME_URL() = answer.s_url.value_or(std::string());
  // A negative size keeps the stored one; a missing key arrives as 0 and is stored.
  if (answer.bundle_size >= 0) BaseDefine::BundleSize() = answer.bundle_size;

  // Read back from the store, since the stored result decides, not the answer's text. The values
  // set above stay changed even when this step fails.
  const std::string cdn = BaseDefine::SERVER_CDN_URL();
  if (cdn.empty()) {
    error = "the directory answer names no content-network URL";
    return false;
  }
  Logger::Log("CDN " + cdn);
  Logger::Log("GameURL " + BaseDefine::SERVER_GAME_URL());
  return true;
}

void SSOAnswerSteps::ApplyAccount(const GameStartJsonObject& answer) {
  BaseDefine::ServerId() = answer.sid;
  BaseDefine::SaveFeedUrl(answer.feed_url.value_or(std::string()));
  BaseDefine::SaveAuthKey(answer.au_k.value_or(std::string()), answer.uid);

  // These three blocks run only for texts that are present, so a missing one keeps the earlier
  // address, unlike the feed URL above, which becomes empty.
  if (answer.s_h_url) {
    BaseDefine::OfflineNotifyUrl() = *answer.s_h_url;
    Logger::Log("OfflineNotifyUrl " + *answer.s_h_url);
    engine::PlayerPrefs::SetString("NotifyUrl", *answer.s_h_url);
    engine::PlayerPrefs::SetString("UserId", std::to_string(answer.uid));
    engine::PlayerPrefs::SetString("SenderId", BaseDefine::PushSenderId());
    engine::PlayerPrefs::Save();
  }
  if (answer.up_icon) {
    BaseDefine::UploadHeaderImageURL() = *answer.up_icon;
    Logger::Log("UploadHeaderImageURL " + *answer.up_icon);
  }
  if (answer.down_icon) {
    std::string url = *answer.down_icon;
    // The stored address must end in a slash: "icons" becomes "icons/", and "icons/" stays as it
    // is.
    if (url.empty() || url.back() != '/') url += '/';
    BaseDefine::DownloadHeaderImageURL() = url;
    Logger::Log("DownloadHeaderImageURL " + url);
  }
}

void SSOAnswerSteps::ApplyManifest(const GameStartJsonObject& answer) {
  // Set before the manifest is decoded, so the switch changes even when the manifest is rejected.
  BaseDefine::CheckBundle() = answer.c_bundle;
  Logger::Log("Get manifest from SSO");
  std::optional<std::vector<uint8_t>> bytes;
  // Decoded in one pass over the text, without a cleaned copy of it.
  if (answer.mf_d) bytes = Vantor::Base64::Decode(*answer.mf_d);
  if (!bytes) {
    Logger::LogError("Get manifest from SSO failed");
    return;
  }
  BaseDefine::ManifestFromSSO() = std::move(*bytes);
}
