#pragma once
// The engine's player: sets the client up, opens the application package, boots its first scene and runs the
// frame loop until the scripts quit, a fatal error stops it, or the time limit is reached. The opening screen's
// progress shows as a live line when `out` is a terminal, as plain lines otherwise.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/PlayerOptions.h"

namespace engine {
class AssetBundle;
}
class ProgressLine;
struct ProgressView;

class Player {
 public:
  // Exit codes besides 0 (the game's scripts quit on their own); each ends with a one-line reason.
  static constexpr int kFatal = 1;       // the package, the data folder or the settings are unusable, or an error
                                         // stopped the frame loop
  static constexpr int kUsage = 2;       // a bad command line (PlayerOptions)
  static constexpr int kTimeLimit = 3;   // --max-seconds ran out
  static constexpr int kDialogQuit = 4;  // the game quit from one of its dialogs (a failure, or leaving at a prompt)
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
  // What the opening screen shows, when it is up.
  std::optional<ProgressView> OpeningScreen(ProgressLine& line, double now) const;

  PlayerOptions options_;
  std::FILE* out_;
  int input_;
  bool interactive_;
  Clock clock_;
  std::shared_ptr<engine::AssetBundle> builtin_;
  ProgressLine* progress_ = nullptr;  // while the frame loop runs
};
