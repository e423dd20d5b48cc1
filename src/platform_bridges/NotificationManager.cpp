#include "platform_bridges/NotificationManager.h"

#include <nlohmann/json.hpp>

#include "engine/io/PlayerPrefs.h"
#include "foundation/Utils.h"

NotificationManager& NotificationManager::Instance() {
  static NotificationManager instance;
  return instance;
}

bool NotificationManager::Disabled() { return engine::PlayerPrefs::GetInt(kDisablePref, 0) != 0; }

std::string NotificationManager::BuildJson(const std::string& content, const std::string& url, Clock::time_point due,
                                           Clock::time_point now, bool day, int32_t id) {
  // ordered_json keeps the keys in the order the bridge documents.
  nlohmann::ordered_json j;
  j["id"] = id;
  j["day"] = day;
  j["con"] = content;
  j["tm"] = std::chrono::duration_cast<std::chrono::seconds>(due - now).count();
  if (!url.empty()) j["url"] = url;
  // Script texts and the server's URL may hold broken UTF-8, which must not make the call throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void NotificationManager::NotificationMessage(const std::string& content, const std::string& url, Clock::time_point due,
                                              bool day, int32_t id) {
  if (Disabled()) return;
  Vantor::Utils::ExecutionAndroidApi(kBridgeClass, kBridgeMethod,
                                     {BuildJson(content, url, due, Clock::now(), day, id)});
}

void NotificationManager::CleanNotification() {
  if (Disabled()) return;
  // A null notification clears the scheduled ones.
  Vantor::Utils::ExecutionAndroidApi(kBridgeClass, kBridgeMethod, {engine::JavaValue()});
}
