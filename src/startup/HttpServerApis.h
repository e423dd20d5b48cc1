#pragma once
// The server-directory request URL, and the form of it that may be logged.
#include <string>
#include <string_view>

class HttpServerApis {
 public:
  // Current directory base URL + "ssoGetServerList" with the query au_k, v, ch, dev_id, dev_id2, rl_in (only
  // when the role was drawn at this start), bd_t and ipv6 (only when set), in that order.
  static std::string SSOGetServerList(const std::string& authKey, const std::string& version,
                                      const std::string& channel, bool ipv6);
  // The URL with the auth key's value replaced by "***", for log lines.
  static std::string MaskedUrl(std::string_view url);
  // The engine's unique device identifier (dev_id2, and the scripts' "DeviceId2").
  static std::string GetDeviceUniqueIdentifier();
};
