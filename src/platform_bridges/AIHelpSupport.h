#pragma once
// Stand-in for the customer-support chat SDK, which does not exist on this platform: it records each
// initialisation and the three settings it was given.
#include <optional>
#include <string>

class AIHelpSupport {
 public:
  struct InitSettings {
    std::string appKey;
    std::string domain;
    std::string appId;
  };

  // Once per successful directory answer. The app key is a secret and is never logged.
  static void Init(const std::string& appKey, const std::string& domain, const std::string& appId);

  static int InitCount();
  // The settings of the latest Init; none before the first.
  static std::optional<InitSettings> LastInit();
  static void ResetForTests();
};
