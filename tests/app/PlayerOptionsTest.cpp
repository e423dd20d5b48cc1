// The player's command line: what it takes, its defaults, and the exit codes of a bad one.
#include "app/PlayerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parse gets the whole command line with the program's name first, as in argv, so every case goes
// through this helper. The vector is taken by value, so the insert leaves the caller's list alone.
std::vector<std::string> Args(std::vector<std::string> rest) {
  rest.insert(rest.begin(), "vantor-client");
  return rest;
}

TEST(PlayerOptions, TakesEveryOptionAndKeepsTheDefaults) {
  int code = -1;
  auto options = PlayerOptions::Parse(Args({"--package", "game.pkg", "--data", "d"}), code);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->package, "game.pkg");
  EXPECT_EQ(options->data, "d");
  // settings is optional and stays empty unless the option is given, which sets it apart from a
  // given path.
  EXPECT_FALSE(options->settings);
  EXPECT_EQ(options->fps, 30);
  EXPECT_EQ(options->maxSeconds, 0);
  EXPECT_TRUE(options->logEnabled);
  EXPECT_EQ(options->logMinimum, engine::LogType::Log);

  options = PlayerOptions::Parse(Args({"--package", "p", "--data", "d", "--settings", "s.json", "--fps", "60",
                                       "--max-seconds", "2.5", "--log-level", "warning"}),
                                 code);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->settings, "s.json");
  EXPECT_EQ(options->fps, 60);
  EXPECT_DOUBLE_EQ(options->maxSeconds, 2.5);
  EXPECT_EQ(options->logMinimum, engine::LogType::Warning);

  // The level "none" is checked through logEnabled, not through logMinimum: it switches logging
  // off instead of choosing a threshold.
  options = PlayerOptions::Parse(Args({"--package", "p", "--data", "d", "--log-level", "none"}), code);
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->logEnabled);
}

TEST(PlayerOptions, BadCommandLinesEndWithCodeTwo) {
  // Each row fails for one reason: the first two lack a required option, the next four carry a
  // value that is refused, the last an unknown option.
  const std::vector<std::vector<std::string>> bad = {
      {"--data", "d"},
      {"--package", "p"},
      {"--package", "p", "--data", "d", "--fps", "0"},
      {"--package", "p", "--data", "d", "--fps", "many"},
      {"--package", "p", "--data", "d", "--max-seconds", "-1"},
      {"--package", "p", "--data", "d", "--log-level", "loud"},
      {"--package", "p", "--data", "d", "--unknown"},
  };
  for (const auto& args : bad) {
    // Set anew for each row, so the 2 expected below can only come from this call.
    int code = -1;
    EXPECT_FALSE(PlayerOptions::Parse(Args(args), code)) << args.back();
    EXPECT_EQ(code, 2) << args.back();
  }
}

}  // namespace
