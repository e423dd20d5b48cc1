#pragma once
// What this desktop answers for the device queries the Java class com.vantorplay.device.DeviceUtils gives on a phone.
#include <string>
#include <string_view>

namespace engine {

class DesktopDevice {
 public:
  static constexpr const char* kClassName = "com.vantorplay.device.DeviceUtils";

  // The processor's name in cpuinfo text: the "Hardware" line (ARM boards), else "model name", else
  // "Processor" or "cpu model"; empty when there is none.
  static std::string CpuNameFromCpuInfo(std::string_view cpuinfo);
  static std::string CpuName(const std::string& cpuinfoPath = "/proc/cpuinfo");

  // The highest cpuinfo_max_freq (kHz) over cpuRoot/cpu<N>/cpufreq/; 0 when none can be read.
  static int MaxCpuFreq(const std::string& cpuRoot = "/sys/devices/system/cpu");

  // A stable id derived from the machine id by SHA-256 (so the machine id itself never leaves the machine):
  // 32 lower-case hex digits; empty for an empty or uninitialised machine id.
  static std::string DeviceIdFromMachineId(std::string_view machineId);
  static std::string DeviceId(const std::string& machineIdPath = "/etc/machine-id");

  // The territory of a POSIX locale name ("en_US.UTF-8" gives "US"): two letters (upper-cased) or three digits;
  // empty otherwise.
  static std::string CountryFromLocale(std::string_view locale);
  // From the first set of LC_ALL, LC_MESSAGES and LANG.
  static std::string Country();
};

}  // namespace engine
