// Feeds arbitrary bytes to the bundle reader; whatever it accepts must read back and survive a
// rewrite unchanged.
#include <cstdlib>

#include "engine/assets/BundleFile.h"
#include "engine/assets/BundleWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = engine::BundleFile::FromMemory(std::vector<uint8_t>(data, data + size), "fuzz");
  if (!file.ok()) {
    if (file.error().message.empty()) std::abort();
    return 0;
  }
  engine::BundleWriter writer;
  std::vector<uint8_t> bytes;
  for (const engine::BundleEntry& e : file->Entries()) {
    if (!file->Find(e.path) || !file->Find(engine::AsciiFolded(e.path))) std::abort();
    if (!file->ReadInto(e, bytes).ok() || bytes.size() != e.size) std::abort();
    if (!writer.Add(e.path, e.type, bytes).ok()) std::abort();
  }
  auto rewritten = writer.ToBytes();
  if (!rewritten.ok()) std::abort();
  auto again = engine::BundleFile::FromMemory(std::move(rewritten).value());
  if (!again.ok() || again->Count() != file->Count()) std::abort();
  for (size_t i = 0; i < file->Count(); ++i) {
    const engine::BundleEntry& a = file->Entries()[i];
    const engine::BundleEntry& b = again->Entries()[i];
    if (a.path != b.path || a.type != b.type || a.size != b.size) std::abort();
    if (file->Read(a).value() != again->Read(b).value()) std::abort();
  }
  return 0;
}
