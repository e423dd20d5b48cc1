// Feeds the remote-manifest reader arbitrary text (and, behind a first byte of 0, the Base64 decoder of the
// directory answer). Whatever the reader accepts must hold only names and hashes fit for paths and URLs,
// and its written form must read back to the same text.
#include <cstdlib>
#include <string>
#include <string_view>

#include "bundle_update/Base64.h"
#include "bundle_update/MyManifest.h"
#include "engine/log/Log.h"
#include "resources/NameRule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!text.empty() && text.front() == '\0') {
    auto decoded = Vantor::Base64::Decode(text.substr(1));
    if (!decoded) return 0;
    std::string again = Vantor::Base64::Encode(*decoded);
    auto twice = Vantor::Base64::Decode(again);
    if (!twice || *twice != *decoded || again.size() != (decoded->size() + 2) / 3 * 4) std::abort();
    return 0;
  }

  auto m = MyManifest::ReadFromString(text);
  if (!m) return 0;
  for (const auto& [name, item] : m->bundleHashMap) {
    if (name != item.bundle || !Vantor::IsSafeResourceName(item.bundle)) std::abort();
    if (item.hash && !item.hash->empty() && !Vantor::IsSafeResourceName(*item.hash)) std::abort();
    if (m->Find(name) == nullptr) std::abort();
  }
  if (m->patches) {
    for (const auto& [hash, kilobytes] : *m->patches) {
      if (!Vantor::IsSafeResourceName(hash) || kilobytes == 0 || m->GetPatch(hash) != kilobytes) std::abort();
    }
  }
  const std::string once = m->ToText();
  auto again = MyManifest::ReadFromString(once);
  if (!again || again->ToText() != once) std::abort();
  if (again->bundleHashMap.size() != m->bundleHashMap.size()) std::abort();
  return 0;
}
