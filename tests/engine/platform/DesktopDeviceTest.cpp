/*
 * Checks how DesktopDevice works out the CPU name, the highest CPU frequency, the device id and
 * the country of a desktop machine. Functions that take text get literal strings, and those that
 * take a path are pointed at files built in a TempDir, so their results do not depend on the
 * machine running the tests. Country reads the process environment instead, so ScopedEnv sets the
 * locale variables for one block and then puts the old values back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/platform/DesktopDevice.h"

using engine::DesktopDevice;

namespace {

// A fresh directory for one test, removed with its contents when the object goes out of scope.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-device-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and path_ can be taken
    // only afterwards. Without a directory path_ would stay empty and Write would aim at the file
    // system root, hence the abort.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const {
    // Creates the parent folders first, so a nested name such as cpu0/cpufreq/cpuinfo_max_freq
    // works in one call.
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream(*this / name) << text;
  }

 private:
  std::string path_;
};

// Sets (or clears) an environment variable for one scope.
class ScopedEnv {
 public:
  // A null value unsets the variable, while "" sets it to empty; the country tests need both. The
  // old value is copied before the change, since setenv may invalidate the pointer getenv
  // returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Held as a pointer and not copied, so the name must outlive this object, as a string literal
  // does.
  const char* name_;
  // Empty when the variable was not set before; the destructor then unsets it rather than leaving
  // it empty.
  std::optional<std::string> old_;
};

}  // namespace

TEST(DesktopDevice, CpuNameComesFromTheMostTellingCpuinfoLine) {
  struct Case {
    const char* cpuinfo;
    const char* name;
  };
  // Key case matters in the third entry: "Processor" holds the name, "processor" only the core
  // number. A key with a blank value gives an empty name.
  const Case cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n"
       "processor\t: 1\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n",
       "Intel(R) Xeon(R) CPU @ 2.20GHz"},
      {"processor\t: 0\nBogoMIPS\t: 38.40\nCPU part\t: 0xd05\n\nHardware\t: Qualcomm Technologies, Inc SM8250\n",
       "Qualcomm Technologies, Inc SM8250"},
      {"Processor\t: ARMv7 Processor rev 10 (v7l)\nprocessor\t: 0\n", "ARMv7 Processor rev 10 (v7l)"},
      {"system type\t\t: MT7621\ncpu model\t\t: MIPS 1004Kc V2.15\n", "MIPS 1004Kc V2.15"},
      {"processor : 0\nmodel name :   \n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopDevice::CpuNameFromCpuInfo(c.cpuinfo), c.name) << c.cpuinfo;

  TempDir dir;
  dir.Write("cpuinfo", cases[1].cpuinfo);
  EXPECT_EQ(DesktopDevice::CpuName(dir / "cpuinfo"), "Qualcomm Technologies, Inc SM8250");
  EXPECT_EQ(DesktopDevice::CpuName(dir / "missing"), "");
}

TEST(DesktopDevice, MaxCpuFreqIsTheHighestReadableCoreAndZeroWithoutAny) {
  TempDir dir;
  dir.Write("cpu0/cpufreq/cpuinfo_max_freq", "1804800\n");
  dir.Write("cpu7/cpufreq/cpuinfo_max_freq", "2841600\n");
  dir.Write("cpu3/cpufreq/cpuinfo_max_freq", "fast\n");
  dir.Write("cpu4/online", "1\n");                                  // a core without cpufreq
  dir.Write("cpufreq/cpuinfo_max_freq", "9999999\n");               // the policy folder, not a core
  dir.Write("cpuidle/cpufreq/cpuinfo_max_freq", "9999999\n");
  // cpu7 with 2841600 beats cpu0 with 1804800. The text "fast" is skipped, and "cpuidle" does not
  // count as a core although it starts with "cpu".
  EXPECT_EQ(DesktopDevice::MaxCpuFreq(dir.path()), 2841600);
  EXPECT_EQ(DesktopDevice::MaxCpuFreq(dir / "missing"), 0);
  TempDir empty;
  EXPECT_EQ(DesktopDevice::MaxCpuFreq(empty.path()), 0);
}

TEST(DesktopDevice, DeviceIdIsAStableHashThatHidesTheMachineId) {
  const std::string machineId = "4c4c4544003510468057b4c04f4d5931";
  std::string id = DesktopDevice::DeviceIdFromMachineId(machineId + "\n");
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Surrounding whitespace is dropped before hashing, so the text with its line end and the bare
  // text give the same id.
  EXPECT_EQ(id, DesktopDevice::DeviceIdFromMachineId(machineId));
  EXPECT_EQ(machineId.find(id.substr(0, 8)), std::string::npos);
  EXPECT_NE(id, DesktopDevice::DeviceIdFromMachineId("4c4c4544003510468057b4c04f4d5932"));
  EXPECT_EQ(DesktopDevice::DeviceIdFromMachineId(""), "");
  EXPECT_EQ(DesktopDevice::DeviceIdFromMachineId(" \n"), "");
  // systemd uses this word as a placeholder in machine-id; hashing it would give all such machines
  // one shared id.
  EXPECT_EQ(DesktopDevice::DeviceIdFromMachineId("uninitialized\n"), "");

  TempDir dir;
  dir.Write("machine-id", machineId + "\n");
  EXPECT_EQ(DesktopDevice::DeviceId(dir / "machine-id"), id);
  EXPECT_EQ(DesktopDevice::DeviceId(dir / "missing"), "");
}

TEST(DesktopDevice, CountryIsTheLocaleTerritory) {
  struct Case {
    const char* locale;
    const char* country;
  };
  // The territory is the part after the underscore up to "." or "@", in upper case: "pt_br" gives
  // "BR". Two letters or three digits pass, as in "419"; "USA", "U1" and "/../x" give an empty
  // country.
  const Case cases[] = {
      {"en_US.UTF-8", "US"}, {"pt_br", "BR"}, {"sr_RS@latin", "RS"}, {"es_419.UTF-8", "419"},
      {"de_DE.ISO-8859-1@euro", "DE"}, {"C", ""}, {"C.UTF-8", ""}, {"POSIX", ""}, {"en", ""},
      {"en_USA", ""}, {"en_U1", ""}, {"en_/../x", ""}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopDevice::CountryFromLocale(c.locale), c.country) << c.locale;
}

TEST(DesktopDevice, CountryFollowsTheFirstSetLocaleVariable) {
  {
    ScopedEnv all("LC_ALL", "fr_FR.UTF-8"), messages("LC_MESSAGES", "ja_JP.UTF-8"), lang("LANG", "en_GB.UTF-8");
    EXPECT_EQ(DesktopDevice::Country(), "FR");
  }
  {
    // An empty LC_ALL counts as not set, so LC_MESSAGES decides.
    ScopedEnv all("LC_ALL", ""), messages("LC_MESSAGES", "ja_JP.UTF-8"), lang("LANG", "en_GB.UTF-8");
    EXPECT_EQ(DesktopDevice::Country(), "JP");
  }
  {
    ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "en_GB.UTF-8");
    EXPECT_EQ(DesktopDevice::Country(), "GB");
  }
  {
    ScopedEnv all("LC_ALL", "C"), lang("LANG", "en_GB.UTF-8");
    EXPECT_EQ(DesktopDevice::Country(), "");  // "C" decides: no territory
  }
  {
    ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", nullptr);
    EXPECT_EQ(DesktopDevice::Country(), "");
  }
}
