/*
 * Gathers facts about the machine from text the system holds: processor name, top core frequency,
 * a device id hashed from the machine id, and the country in the locale variables. CpuName and
 * DeviceId read a file and leave the parsing to methods that take its text. Nothing is cached, and
 * a source that cannot be read gives an empty string or 0.
 */
#include "engine/platform/DesktopDevice.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <openssl/evp.h>
#include <system_error>

#include "engine/io/AtomicFile.h"

namespace engine {
namespace {

std::string_view Trim(std::string_view s) {
  const char* space = " \t\r\n";
  size_t first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(space);
  return s.substr(first, last - first + 1);
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string DesktopDevice::CpuNameFromCpuInfo(std::string_view cpuinfo) {
  // In order of preference; "processor" in lower case is only the core's index on x86.
  static constexpr std::array<std::string_view, 4> kKeys = {"Hardware", "model name", "Processor", "cpu model"};
  // One slot for each key, so the order of kKeys decides and not that of the lines: a "Hardware"
  // line at the end still beats a "model name" at the top.
  std::array<std::string_view, kKeys.size()> found{};
  while (!cpuinfo.empty()) {
    size_t end = cpuinfo.find('\n');
    std::string_view line = cpuinfo.substr(0, end);
    // The last line may lack a newline; emptying the rest then ends the loop.
    cpuinfo = end == std::string_view::npos ? std::string_view() : cpuinfo.substr(end + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, colon));
    std::string_view value = Trim(line.substr(colon + 1));
    for (size_t i = 0; i < kKeys.size(); ++i) {
      // The first value that is not empty stays, as the listing repeats keys such as "model name"
      // for each core.
      if (key == kKeys[i] && found[i].empty()) found[i] = value;
    }
  }
  for (std::string_view value : found) {
    if (!value.empty()) return std::string(value);
  }
  return {};
}

std::string DesktopDevice::CpuName(const std::string& cpuinfoPath) {
  std::string text;
  if (!AtomicFile::ReadAll(cpuinfoPath, text)) return {};
  return CpuNameFromCpuInfo(text);
}

int DesktopDevice::MaxCpuFreq(const std::string& cpuRoot) {
  std::error_code ec;
  std::filesystem::directory_iterator it(cpuRoot, ec);
  if (ec) return 0;
  int64_t best = 0;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    // Takes "cpu0" and "cpu12" but passes over neighbours such as "cpufreq" and "cpuidle", which
    // have no number after the prefix.
    if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 || !IsDigits(std::string_view(name).substr(3))) continue;
    std::string text;
    if (!AtomicFile::ReadAll((entry.path() / "cpufreq" / "cpuinfo_max_freq").string(), text)) continue;
    std::string_view digits = Trim(text);
    int64_t value = 0;
    auto [ptr, err] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be one number that fits 64 bits: "1800000" counts, "1800000 kHz" is
    // skipped. A core that fails here does not spoil the others.
    if (err != std::errc() || ptr != digits.data() + digits.size() || value < 0) continue;
    if (value > best) best = value;
  }
  return best > INT_MAX ? INT_MAX : static_cast<int>(best);
}

std::string DesktopDevice::DeviceIdFromMachineId(std::string_view machineId) {
  std::string_view id = Trim(machineId);
  // systemd leaves "uninitialized" in the file until the first boot sets an id; hashing it would
  // give all such machines the same device id.
  if (id.empty() || id == "uninitialized") return {};
  // A fixed context keeps this id apart from any other id derived from the same machine id.
  std::string message = "vantor-client/device-id/" + std::string(id);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // SHA-256 gives 32 bytes. The first 16 become 32 hex digits, and the length test covers the loop
  // that reads them.
  if (EVP_Digest(message.data(), message.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < 16) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < 16; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xF]);
  }
  return out;
}

std::string DesktopDevice::DeviceId(const std::string& machineIdPath) {
  std::string text;
  if (!AtomicFile::ReadAll(machineIdPath, text)) return {};
  return DeviceIdFromMachineId(text);
}

// An absent mark makes find return npos, and substr then keeps the whole string.
// "de_AT.UTF-8@euro" is cut to "de_AT" and gives "AT"; "C" has no underscore and gives an empty
// string.
std::string DesktopDevice::CountryFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  locale = locale.substr(0, locale.find('@'));
  locale = locale.substr(0, locale.find('.'));
  size_t underscore = locale.find('_');
  if (underscore == std::string_view::npos) return {};
  std::string_view territory = locale.substr(underscore + 1);
  if (territory.size() == 2 && IsAsciiLetter(territory[0]) && IsAsciiLetter(territory[1])) {
    std::string out(territory);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  // A numeric area code passes unchanged: "es_419" gives "419".
  if (territory.size() == 3 && IsDigits(territory)) return std::string(territory);
  return {};
}

std::string DesktopDevice::Country() {
  // The first of these that is set decides, as for the C library's message catalogues.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset. One with a value ends the search even if
    // it names no country: LC_ALL=C gives an empty answer whatever LANG holds.
    if (value != nullptr && value[0] != '\0') return CountryFromLocale(value);
  }
  return {};
}

}  // namespace engine
