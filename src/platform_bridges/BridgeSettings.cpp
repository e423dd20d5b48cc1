/*
 * Keeps one settings object for the whole process and replaces it as a unit. LoadFile reads the
 * text and passes it to LoadText, which fills a separate object and moves it over the shared one
 * only after the checks pass; ResetToDefaults assigns a default-built one.
 */
#include "platform_bridges/BridgeSettings.h"

#include <nlohmann/json.hpp>

#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace {

BridgeSettings& CurrentMutable() {
  static BridgeSettings settings;
  return settings;
}

}  // namespace

const BridgeSettings& BridgeSettings::Current() { return CurrentMutable(); }

bool BridgeSettings::LoadText(std::string_view text, std::string_view origin) {
  nlohmann::json root = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  std::string error;
  // Starts from the defaults, not from the current values: a JSON object without the key loads
  // successfully and puts the default key back.
  BridgeSettings parsed;
  if (root.is_discarded() || !root.is_object()) {
    error = "the settings must be a JSON object";
  } else if (auto it = root.find("translate_default_key"); it != root.end()) {
    if (it->is_string()) {
      parsed.translateDefaultKey = it->get<std::string>();
    } else {
      error = "\"translate_default_key\" must be a text";
    }
  }
  if (!error.empty()) {
    engine::Log::Error("BridgeSettings: " + std::string(origin) + ": " + error);
    return false;
  }
  CurrentMutable() = std::move(parsed);
  return true;
}

bool BridgeSettings::LoadFile(const std::string& path) {
  std::string text;
  if (!engine::AtomicFile::ReadAll(path, text)) {
    engine::Log::Error("BridgeSettings: cannot read " + path);
    return false;
  }
  return LoadText(text, path);
}

void BridgeSettings::ResetToDefaults() { CurrentMutable() = BridgeSettings(); }
