/*
 * Pins the version text: the bare base version for release, the base plus a timestamp otherwise.
 */
#include "startup/GameConfig.h"

#include <gtest/gtest.h>

TEST(GameConfig, ReleaseVersionIsTheBaseVersion) {
  EXPECT_EQ(GameConfig::Version(), "1.2.21");
  EXPECT_EQ(GameConfig::VersionCode, 21);
}

TEST(GameConfig, OtherBranchesAppendLocalMonthDayHourMinute) {
  struct Case {
    int month0, day, hour, minute;
    const char* expected;
  };
  for (const Case& c : {Case{0, 5, 7, 3, "1.2.21.01050703"}, Case{11, 31, 23, 59, "1.2.21.12312359"},
                        Case{5, 1, 0, 0, "1.2.21.06010000"}}) {
    std::tm t{};
    // tm_mon counts from 0, so month 0 must print as "01" and month 11 as "12".
    t.tm_mon = c.month0;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    EXPECT_EQ(GameConfig::FormatVersion(false, t), c.expected);
    EXPECT_EQ(GameConfig::FormatVersion(true, t), "1.2.21");
  }
}
