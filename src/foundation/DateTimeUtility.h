#pragma once
// Conversions between epoch seconds (since 1970-01-01 00:00:00 UTC) and local dates and times.
#include <cstdint>
#include <string>

namespace Vantor {

class DateTimeUtility {
 public:
  // The instant in the device's local time as "MM-dd HH:mm"; empty (and logged) when the
  // instant has no calendar date.
  static std::string ConvertToLocalTime(int64_t seconds);

  // Whole seconds from the instant until now, truncated toward zero; negative for future
  // instants; saturated to the int32 limits.
  static int32_t PassedTime(int64_t seconds);

  // The local date and time as epoch seconds. Fields outside their calendar ranges
  // (month 1-12, day within the month, hour 0-23, minute and second 0-59, year 1-9999) are
  // logged and answer 0.
  static int64_t ConvertToUTCTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                  int32_t second);
};

}  // namespace Vantor
