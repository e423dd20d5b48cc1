#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/log/LogCapture.h"
#include "foundation/Logger.h"

TEST(Logger, FormatTakesArgumentsByPosition) {
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"{0} of {1}", "a of b"},
      {"{1}{0}{1}", "bab"},
      {"{{0}} {0}", "{0} a"},
      {"{2} stays", "{2} stays"},  // no such argument
      {"{x} {", "{x} {"},
  };
  for (const Case& c : cases) EXPECT_EQ(Logger::Format(c.format, {"a", "b"}), c.expected) << c.format;
}

#if !defined(VANTOR_LOGGER_OFF)
TEST(Logger, DebugBuildLogsWithTheRightTypes) {
  engine::LogCapture log;
  Logger::Log("plain");
  Logger::LogRed("red text");
  Logger::LogWarning("warn");
  Logger::LogError("err");
  Logger::LogException(std::runtime_error("thrown"));
  Logger::LogFormat("{0}-{1}", {"x", "y"});
  EXPECT_TRUE(log.Contains("red text"));
  EXPECT_TRUE(log.Contains("x-y"));
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
}
#endif
