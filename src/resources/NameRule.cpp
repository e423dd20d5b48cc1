#include "resources/NameRule.h"

#include <array>
#include <cstdio>

#include "engine/assets/AsciiFold.h"

namespace Vantor {
namespace {

// Files the client keeps in the local resource folder beside the bundles.
constexpr std::array<std::string_view, 11> kLocalFiles = {
    "manifest_", "manifest_in", "manifest2",          "temp",
    "dvid.bin",  "uvid.bin",    "playericons",        "zep14",
    "playerprefs.sqlite", "playerprefs.sqlite-wal", "playerprefs.sqlite-shm"};
// Endings of the bundle update's temporary files (bundle name + ending): a bundle named like one
// would be overwritten by another bundle's download or patch.
constexpr std::array<std::string_view, 5> kTempEndings = {"_@decode@", "_@temp@", "@@", "_raw", "_v2"};

bool EndsWithFolded(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && engine::AsciiEqualsFolded(text.substr(text.size() - ending.size()), ending);
}

}  // namespace

bool IsSafeResourceName(std::string_view name) {
  if (name.empty() || name.size() > kMaxResourceNameLength || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == '@' || c == '-';
    if (!ok) return false;
  }
  for (std::string_view local : kLocalFiles) {
    if (engine::AsciiEqualsFolded(name, local)) return false;
  }
  for (std::string_view ending : kTempEndings) {
    if (EndsWithFolded(name, ending)) return false;
  }
  return true;
}

std::string PrintableName(std::string_view name) {
  constexpr size_t kMax = 80;
  std::string out;
  for (size_t i = 0; i < name.size() && i < kMax; ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c >= 0x7F || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (name.size() > kMax) out += "...";
  return out;
}

}  // namespace Vantor
