#pragma once
// Build settings of the platform bridges, read from the same JSON settings file as the start-up's (each
// reader takes its own keys and ignores the others). Key: "translate_default_key" (text: six decimal digits,
// ".", ten decimal digits). The compiled-in values are the defaults.
#include <string>
#include <string_view>

class BridgeSettings {
 public:
  // The translation service's key used while no other is known.
  std::string translateDefaultKey = "000000.0000000000";

  static const BridgeSettings& Current();
  // A missing or malformed file, or a known key of the wrong type, is logged and changes nothing (false).
  static bool LoadFile(const std::string& path);
  static bool LoadText(std::string_view text, std::string_view origin = "settings text");
  static void ResetToDefaults();
};
