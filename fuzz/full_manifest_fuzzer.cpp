// Feeds arbitrary text to the full-manifest reader. What it accepts must write back to a text
// that reads to the same text again, and simplifying must keep every asset's full path.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "resources/FullManifest.h"
#include "resources/NameRule.h"

using Vantor::AssetsRes::FullManifest;

namespace {

std::vector<std::vector<std::string>> FullPaths(const FullManifest& m) {
  std::vector<std::vector<std::string>> out;
  for (const auto& record : m.GetABMap()) {
    std::vector<std::string> paths;
    for (const std::string& asset : record->assets) paths.push_back(AB::ABIndexer(asset, record).Asset());
    out.push_back(std::move(paths));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto m = FullManifest::ReadFromString(text);
  if (!m) return 0;
  for (const auto& record : m->GetABMap()) {
    if (!Vantor::IsSafeResourceName(record->bundle)) std::abort();
    if (record->hash && !record->hash->empty() && !Vantor::IsSafeResourceName(*record->hash)) std::abort();
    if (!m->FindDependencyCycle(*record).empty()) std::abort();
    for (const std::string& asset : record->assets) (void)m->GetABIndexer(AB::ABIndexer(asset, record).name);
  }
  std::string once = m->ToText();
  auto again = FullManifest::ReadFromString(once);
  if (!again || again->ToText() != once) std::abort();

  auto before = FullPaths(*again);
  again->Simplify();
  auto simplified = FullManifest::ReadFromString(again->ToText());
  if (!simplified || FullPaths(*simplified) != before) std::abort();
  return 0;
}
