#pragma once
// The client's version: release flag, version code and the version text sent to the server directory.
#include <ctime>
#include <string>

class GameConfig {
 public:
  static constexpr bool ReleseBranch = true;
  static constexpr int VersionCode = 21;
  static constexpr const char* kBaseVersion = "1.2.21";

  // "1.2.21" on the release branch; elsewhere followed by "." and the local month, day, hour and minute.
  static std::string Version();
  // The rule of Version for a given branch and local time.
  static std::string FormatVersion(bool releaseBranch, const std::tm& localTime);
};
