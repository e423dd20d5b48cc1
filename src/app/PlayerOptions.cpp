/*
 * Turns a command line into either a complete set of options or an exit code for the process.
 * CLI11 does the parsing and the range checks, and ParseLogLevel then translates the level's name.
 * The overload taking strings only builds an argv and hands it to the other one.
 */
#include "app/PlayerOptions.h"

#include <CLI/CLI.hpp>
#include <cstdio>

// Names match exactly, case included. An unknown one leaves both outputs untouched.
bool PlayerOptions::ParseLogLevel(const std::string& text, bool& enabled, engine::LogType& minimum) {
  if (text == "log" || text == "info" || text == "debug") {
    enabled = true;
    minimum = engine::LogType::Log;
  } else if (text == "warning") {
    enabled = true;
    minimum = engine::LogType::Warning;
  } else if (text == "error") {
    enabled = true;
    minimum = engine::LogType::Error;
  } else if (text == "none") {
    enabled = false;
    minimum = engine::LogType::Error;
  } else {
    return false;
  }
  return true;
}

std::optional<PlayerOptions> PlayerOptions::Parse(int argc, char** argv, int& exitCode) {
  CLI::App app{"Plays an application package: boots its first scene and runs the frame loop"};
  PlayerOptions options;
  std::string level = "log";
  std::string settings;
  app.add_option("--package", options.package, "The application package (a zip with assets/manifest_in)")->required();
  app.add_option("--data", options.data, "The persistent-data folder (created when missing)")->required();
  app.add_option("--settings", settings, "A JSON settings file laid over the package's settings.json");
  // The lower bound of 1 also protects the player's frame length, which is 1 divided by this
  // value.
  app.add_option("--fps", options.fps, "Frames per second of the frame loop")->check(CLI::Range(1, 1000));
  app.add_option("--max-seconds", options.maxSeconds, "Stop with exit code 3 after this many seconds (0: never)")
      ->check(CLI::Range(0.0, 1.0e9));
  app.add_option("--log-level", level, "Engine log shown on the terminal: log, warning, error or none");
  app.footer(kExitCodes);

  exitCode = 0;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the help or the error and answers 0 for help; CLI11's various error codes all
    // become 2.
    exitCode = app.exit(e) == 0 ? 0 : 2;
    return std::nullopt;
  }
  if (!ParseLogLevel(level, options.logEnabled, options.logMinimum)) {
    std::fprintf(stderr, "vantor-client: --log-level must be log, warning, error or none, not \"%s\"\n", level.c_str());
    exitCode = 2;
    return std::nullopt;
  }
  // An empty path counts as no settings file.
  if (!settings.empty()) options.settings = settings;
  return options;
}

// The first element is taken as the program's name, as in main. The argv pointers refer into
// `copies`, which lives until parsing is done.
std::optional<PlayerOptions> PlayerOptions::Parse(const std::vector<std::string>& args, int& exitCode) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  argv.reserve(copies.size());
  for (std::string& arg : copies) argv.push_back(arg.data());
  return Parse(static_cast<int>(argv.size()), argv.data(), exitCode);
}
