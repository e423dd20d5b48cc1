#pragma once
// The engine's player: sets the client up, opens the application package, boots its first scene and runs the
// frame loop until the scripts quit, a fatal error stops it, or the time limit is reached.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/PlayerOptions.h"

namespace engine {
class AssetBundle;
}

class Player {
 public:
  // Exit codes besides 0 (the scripts quit).
  static constexpr int kFatal = 1;
  static constexpr int kTimeLimit = 3;
  // The package entry holding the built-in resources: the first scene and "settings.json".
  static constexpr const char* kBuiltinEntry = "assets/builtin";
  static constexpr const char* kManifestEntry = "assets/manifest_in";
  static constexpr const char* kPackageSettings = "settings.json";

  // Seconds on a monotonic clock, and a wait until such a time. The wall clock by default; tests give their own.
  struct Clock {
    std::function<double()> now;
    std::function<void(double until)> sleepUntil;
    bool wall = false;
  };
  static Clock WallClock();

  Player(PlayerOptions options, std::FILE* out, int input, bool interactive, Clock clock = WallClock());
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The whole run; answers the process exit code. A fatal error is one line on `out`.
  int Run();
  // Every component type and Lua binding set the client registers (once per process; Run does it).
  static void RegisterClient();

 private:
  bool SetUp();
  bool OpenPackage();
  bool LoadSettings();
  bool BootFirstScene();
  int Loop();
  void Shutdown();
  bool Fail(const std::string& reason);

  PlayerOptions options_;
  std::FILE* out_;
  int input_;
  bool interactive_;
  Clock clock_;
  std::shared_ptr<engine::AssetBundle> builtin_;
};
