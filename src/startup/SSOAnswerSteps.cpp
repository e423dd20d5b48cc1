#include "startup/SSOAnswerSteps.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/io/PlayerPrefs.h"
#include "foundation/Logger.h"
#include "startup/BaseDefine.h"

namespace {

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard Base64 with padding; white space is skipped, anything else malformed is refused.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
  std::string symbols;
  symbols.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') symbols.push_back(c);
  }
  if (symbols.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  while (padding < 2 && padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=') ++padding;

  std::vector<uint8_t> out;
  out.reserve(symbols.size() / 4 * 3);
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < symbols.size() - padding; ++i) {
    const int value = Base64Value(symbols[i]);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 2) {
    out.push_back(static_cast<uint8_t>(bits >> 4));
  } else if (count == 3) {
    out.push_back(static_cast<uint8_t>(bits >> 10));
    out.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return out;
}

}  // namespace

bool SSOAnswerSteps::ApplyServers(const GameStartJsonObject& answer, std::string& error) {
  BaseDefine::SetCDNPath(answer.bd_url);
  BaseDefine::SERVER_GAME_URL() = answer.s_url.value_or(std::string());
  if (answer.bundle_size >= 0) BaseDefine::BundleSize() = answer.bundle_size;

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
    if (url.empty() || url.back() != '/') url += '/';
    BaseDefine::DownloadHeaderImageURL() = url;
    Logger::Log("DownloadHeaderImageURL " + url);
  }
}

void SSOAnswerSteps::ApplyManifest(const GameStartJsonObject& answer) {
  BaseDefine::CheckBundle() = answer.c_bundle;
  Logger::Log("Get manifest from SSO");
  std::optional<std::vector<uint8_t>> bytes;
  if (answer.mf_d) bytes = DecodeBase64(*answer.mf_d);
  if (!bytes) {
    Logger::LogError("Get manifest from SSO failed");
    return;
  }
  BaseDefine::ManifestFromSSO() = std::move(*bytes);
}
