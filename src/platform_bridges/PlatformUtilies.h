#pragma once
// Device services for the scripts; here the part a restart of the client needs: ending the screen-replay
// broadcast, whose answers reach the receiver object "game_replay_obj".
#include <string>

#include "foundation/Callback.h"

class PlatformUtilies {
 public:
  static constexpr const char* kReplayObject = "game_replay_obj";

  // Called with the replay state when the platform reports one; no operation on this platform arms it.
  static inline Vantor::Callback<const std::string&> replayCallback;

  // Forgets the replay callback and destroys "game_replay_obj" when it exists.
  static void StopBroadcast();
};
