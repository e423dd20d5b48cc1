#include "foundation/DateTimeUtility.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

namespace Vantor {
namespace {

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string DateTimeUtility::ConvertToLocalTime(int64_t seconds) {
  // Re-read the zone each time: the device's setting may have changed.
  tzset();
  const auto instant = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (static_cast<int64_t>(instant) != seconds || localtime_r(&instant, &local) == nullptr) {
    engine::Log::Error("DateTimeUtility.ConvertToLocalTime: no date for " + std::to_string(seconds));
    return {};
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min);
  return text;
}

int32_t DateTimeUtility::PassedTime(int64_t seconds) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const double nowSeconds = std::chrono::duration<double>(now).count();
  // Whole seconds of now and of the instant are subtracted exactly; only the fraction of now is
  // added in floating point, so large instants neither overflow nor lose the count.
  const int64_t whole = static_cast<int64_t>(std::floor(nowSeconds));
  const double fraction = nowSeconds - static_cast<double>(whole);
  int64_t difference = 0;
  if (__builtin_sub_overflow(whole, seconds, &difference)) {
    return seconds < 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  }
  return engine::Mathf::SaturatingToInt(std::trunc(static_cast<double>(difference) + fraction));
}

int64_t DateTimeUtility::ConvertToUTCTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                          int32_t second) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    engine::Log::Error("DateTimeUtility.ConvertToUTCTime: invalid date " + std::to_string(year) + "-" +
                       std::to_string(month) + "-" + std::to_string(day) + " " + std::to_string(hour) + ":" +
                       std::to_string(minute) + ":" + std::to_string(second));
    return 0;
  }
  tzset();
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // let the zone rules decide whether summer time applies
  local.tm_wday = -1;   // mktime sets it on success; -1 is also a valid instant, so test this
  const std::time_t instant = std::mktime(&local);
  if (local.tm_wday == -1) {
    engine::Log::Error("DateTimeUtility.ConvertToUTCTime: date not representable");
    return 0;
  }
  return static_cast<int64_t>(instant);
}

}  // namespace Vantor
