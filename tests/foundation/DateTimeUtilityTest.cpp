#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "engine/log/LogCapture.h"
#include "foundation/DateTimeUtility.h"

using Vantor::DateTimeUtility;

namespace {

// Runs the test in a fixed POSIX zone (no zone database needed) and restores the caller's.
class DateTimeUtilityTest : public ::testing::Test {
 protected:
  void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TEST_F(DateTimeUtilityTest, ConvertToLocalTimeFormatsInTheDeviceZone) {
  UseZone("UTC0");
  EXPECT_EQ(DateTimeUtility::ConvertToLocalTime(0), "01-01 00:00");
  EXPECT_EQ(DateTimeUtility::ConvertToLocalTime(1700000000), "11-14 22:13");
  UseZone("EST5");  // five hours behind, no summer time
  EXPECT_EQ(DateTimeUtility::ConvertToLocalTime(0), "12-31 19:00");
  EXPECT_EQ(DateTimeUtility::ConvertToLocalTime(-1), "12-31 18:59");
}

TEST_F(DateTimeUtilityTest, ConvertToLocalTimeOfAnInstantWithoutADateIsEmpty) {
  engine::LogCapture log;
  UseZone("UTC0");
  EXPECT_EQ(DateTimeUtility::ConvertToLocalTime(std::numeric_limits<int64_t>::max()), "");
  EXPECT_TRUE(log.Contains("ConvertToLocalTime"));
}

TEST_F(DateTimeUtilityTest, ConvertToUTCTimeReadsTheDateInTheDeviceZone) {
  UseZone("UTC0");
  EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(1970, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(2023, 11, 14, 22, 13, 20), 1700000000);
  EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(1969, 12, 31, 23, 59, 59), -1);
  EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(2024, 2, 29, 12, 0, 0), 1709208000);
  UseZone("EST5");
  EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(1970, 1, 1, 0, 0, 0), 18000);
}

TEST_F(DateTimeUtilityTest, ConvertToUTCTimeRefusesDatesOutsideTheCalendar) {
  engine::LogCapture log;
  UseZone("UTC0");
  struct Case {
    int32_t y, mo, d, h, mi, s;
  };
  const Case cases[] = {{2023, 13, 1, 0, 0, 0}, {2023, 0, 1, 0, 0, 0}, {2023, 2, 29, 0, 0, 0},
                        {2023, 4, 31, 0, 0, 0}, {2023, 1, 1, 24, 0, 0}, {2023, 1, 1, 0, 60, 0},
                        {2023, 1, 1, 0, 0, -1}, {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(c.y, c.mo, c.d, c.h, c.mi, c.s), 0);
  EXPECT_EQ(log.Count("invalid date"), std::size(cases));
}

TEST_F(DateTimeUtilityTest, PassedTimeCountsTowardNowAndSaturates) {
  // Bounds rather than exact values: the clock moves on between the two readings.
  const int64_t now = NowSeconds();
  const int32_t past = DateTimeUtility::PassedTime(now - 100);
  EXPECT_GE(past, 100);
  EXPECT_LE(past, 102);
  const int32_t future = DateTimeUtility::PassedTime(now + 100);
  EXPECT_LE(future, -98);
  EXPECT_GE(future, -100);

  EXPECT_EQ(DateTimeUtility::PassedTime(std::numeric_limits<int64_t>::min()), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(DateTimeUtility::PassedTime(-(int64_t{1} << 40)), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(DateTimeUtility::PassedTime(std::numeric_limits<int64_t>::max()), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(DateTimeUtility::PassedTime(now + (int64_t{1} << 33)), std::numeric_limits<int32_t>::min());
}
