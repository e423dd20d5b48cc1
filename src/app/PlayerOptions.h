#pragma once
// The command line of vantor-client: which package to play, where its data lives, and how to run it.
#include <optional>
#include <string>
#include <vector>

#include "engine/log/Log.h"

struct PlayerOptions {
  // The exit codes, as --help lists them.
  static constexpr const char* kExitCodes =
      "Exit status (each but 0 ends with a one-line reason):\n"
      "  0  the game's scripts quit on their own\n"
      "  1  a fatal error: the package, the data folder or the settings are unusable, or an error stopped the run\n"
      "  2  a bad command line\n"
      "  3  --max-seconds ran out before the game quit\n"
      "  4  the game quit from one of its dialogs: a failure (a failed update or download, a failing disk under\n"
      "     the data folder, an unreadable resource list, an unreachable or closed server) or leaving at a prompt;\n"
      "     the reason names the dialog's text";

  std::string package;                  // the application package (zip)
  std::string data;                     // the persistent-data folder; created when missing
  std::optional<std::string> settings;  // a settings file laid over the package's settings.json
  int fps = 30;
  double maxSeconds = 0;  // 0: no limit
  bool logEnabled = true;
  engine::LogType logMinimum = engine::LogType::Log;

  // The options; none when parsing ended the run, with the process exit code in `exitCode` (help: 0, a bad
  // command line: 2, its message printed).
  static std::optional<PlayerOptions> Parse(int argc, char** argv, int& exitCode);
  static std::optional<PlayerOptions> Parse(const std::vector<std::string>& args, int& exitCode);

  // "log" (or "info", "debug"), "warning", "error", "none"; false for anything else.
  static bool ParseLogLevel(const std::string& text, bool& enabled, engine::LogType& minimum);
};
