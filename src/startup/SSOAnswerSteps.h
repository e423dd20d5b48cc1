#pragma once
// The steps of applying a successful directory answer that only touch the configuration store and the stored
// preferences, in the order the start-up driver runs them around its own steps (scripts, services, dialogs).
#include <string>

#include "startup/SSOAnswer.h"

class SSOAnswerSteps {
 public:
  // Content-network list, game-server address and bundle size, then logs "CDN " and "GameURL ". False, with the
  // reason, when no content-network URL is usable afterwards: the attempt then counts as failed.
  static bool ApplyServers(const GameStartJsonObject& answer, std::string& error);
  // Server id, feed URL, auth key and user id, offline-notice URL with its preferences, head-image URLs.
  static void ApplyAccount(const GameStartJsonObject& answer);
  // Bundle check switch and the remote manifest bytes; a missing or malformed manifest keeps the previous bytes.
  static void ApplyManifest(const GameStartJsonObject& answer);
};
