/*
 * Assembles the directory request from the caller's arguments and the device and role values read
 * at call time, and masks the auth key in such a URL for logging.
 */
#include "startup/HttpServerApis.h"

#include "engine/platform/DesktopDevice.h"
#include "engine/web/Url.h"
#include "startup/BaseDefine.h"
#include "startup/HttpProtocol.h"
#include "startup/HttpRequestBuilder.h"

std::string HttpServerApis::SSOGetServerList(const std::string& authKey, const std::string& version,
                                             const std::string& channel, bool ipv6) {
  HttpRequestBuilder builder(BaseDefine::SERVER_SSO_URL(), HttpProtocol::ssoGetServerList);
  builder.AddURlParam(HttpProtocol::AuthKey, authKey);
  builder.AddURlParam(HttpProtocol::ClientVersion, version);
  builder.AddURlParam(HttpProtocol::ChannelName, channel);
  builder.AddURlParam(HttpProtocol::DeviceID, BaseDefine::GetDeviceId());
  builder.AddURlParam(HttpProtocol::DeviceID2, GetDeviceUniqueIdentifier());
  builder.AddURlParam(HttpProtocol::RoleIndex, BaseDefine::GetRoleIndex());
  builder.AddURlParam(HttpProtocol::BundleType, std::to_string(BaseDefine::GetServerPlatformType()));
  // The flag is sent as "1" or left out altogether; "ipv6=0" never appears in the query.
  builder.AddURlParam(HttpProtocol::IPV6, ipv6 ? std::optional<std::string>("1") : std::nullopt);
  return builder.GetWholeUrl();
}

// Uses the same key constant the request is built with, so renaming the key keeps the masking in
// step with the URL.
std::string HttpServerApis::MaskedUrl(std::string_view url) {
  return engine::Url::MaskQueryValue(url, HttpProtocol::AuthKey);
}

std::string HttpServerApis::GetDeviceUniqueIdentifier() { return engine::DesktopDevice::DeviceId(); }
