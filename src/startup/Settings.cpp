/*
 * Keeps one process-wide settings record and replaces it only as a whole. LoadFile reads the text
 * and passes it to LoadText, which parses into a separate record and assigns it on success, so a
 * failed load leaves the current settings untouched.
 */
#include "startup/Settings.h"

#include <nlohmann/json.hpp>

#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace {

// Created on first use. Loads and resets assign into this same object, so a reference from Current
// stays valid and shows the new values.
Settings& CurrentMutable() {
  static Settings settings;
  return settings;
}

using Json = nlohmann::json;

bool ReadText(const Json& root, const char* key, std::string& out, std::string& error) {
  auto it = root.find(key);
  // A missing key is no error and leaves the default in place; a null value is present but not a
  // string, so it fails.
  if (it == root.end()) return true;
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" must be a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool ReadTextList(const Json& root, const char* key, std::vector<std::string>& out, std::string& error) {
  auto it = root.find(key);
  if (it == root.end()) return true;
  if (!it->is_array()) {
    error = std::string("\"") + key + "\" must be an array of texts";
    return false;
  }
  // Collected aside so that a bad entry halfway leaves the target list unchanged. An empty array
  // is valid and replaces the default with an empty list.
  std::vector<std::string> list;
  for (const Json& entry : *it) {
    if (!entry.is_string()) {
      error = std::string("\"") + key + "\" must be an array of texts";
      return false;
    }
    list.push_back(entry.get<std::string>());
  }
  out = std::move(list);
  return true;
}

}  // namespace

const Settings& Settings::Current() { return CurrentMutable(); }

bool Settings::Parse(std::string_view text, Settings& out, std::string& error) {
  Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!root.is_object()) {
    error = "the settings must be a JSON object";
    return false;
  }
  // Starts from the defaults, not from `out`: a key that this text omits goes back to its default
  // instead of keeping an earlier load's value.
  Settings parsed;
  // The chain stops at the first failing key, so `error` names that one even when several are
  // wrong.
  const bool ok = ReadTextList(root, "sso_urls", parsed.ssoUrls, error) &&
                  ReadText(root, "sso_host", parsed.ssoHost, error) &&
                  ReadText(root, "game_server_url", parsed.gameServerUrl, error) &&
                  ReadText(root, "feed_url", parsed.feedUrl, error) &&
                  ReadText(root, "support_app_key", parsed.supportAppKey, error) &&
                  ReadText(root, "support_domain", parsed.supportDomain, error) &&
                  ReadText(root, "support_app_id", parsed.supportAppId, error) &&
                  ReadText(root, "push_sender_id", parsed.pushSenderId, error);
  if (!ok) return false;
  out = std::move(parsed);
  return true;
}

// Errors go to the engine log, not the client facade, so a bad file is reported in release builds too.
bool Settings::LoadText(std::string_view text, std::string_view origin) {
  Settings parsed;
  std::string error;
  if (!Parse(text, parsed, error)) {
    engine::Log::Error("Settings: " + std::string(origin) + ": " + error);
    return false;
  }
  CurrentMutable() = std::move(parsed);
  return true;
}

bool Settings::LoadFile(const std::string& path) {
  std::string text;
  engine::IoResult read = engine::AtomicFile::ReadAll(path, text);
  if (!read) {
    engine::Log::Error("Settings: cannot read " + path + ": " + read.message);
    return false;
  }
  // The path serves as the origin, so a parse error in the log names the file.
  return LoadText(text, path);
}

void Settings::ResetToDefaults() { CurrentMutable() = Settings(); }
