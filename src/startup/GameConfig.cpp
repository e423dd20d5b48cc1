/*
 * Builds the version text, adding a local-time stamp when off the release branch.
 */
#include "startup/GameConfig.h"

#include <cstdio>

std::string GameConfig::FormatVersion(bool releaseBranch, const std::tm& localTime) {
  if (releaseBranch) return kBaseVersion;
  char stamp[16];
  // tm_mon counts from 0, so 5 March, 14:07 gives ".03051407".
  std::snprintf(stamp, sizeof(stamp), ".%02d%02d%02d%02d", (localTime.tm_mon + 1) % 100, localTime.tm_mday % 100,
                localTime.tm_hour % 100, localTime.tm_min % 100);
  return std::string(kBaseVersion) + stamp;
}

std::string GameConfig::Version() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatVersion(ReleseBranch, local);
}
