// Feeds the BSDIFF40 patcher arbitrary patch files, and patches built from fuzzed control triples, diff and
// extra bytes. A built patch must apply exactly when a plain in-memory model of the format says it can,
// with the model's bytes; whatever fails leaves no new file and no temporary file behind.
#include <bzlib.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "bundle_update/BSDiffPatch.h"
#include "bundle_update/StagedFile.h"

using Vantor::BSDiffPatch;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int64_t kMaxNewSize = 1 << 20;
std::string gDir;

struct Triple {
  int64_t x, y, z;
};

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

size_t FilesInDir() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(gDir)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

void PutOfftin(Bytes& out, int64_t v) {
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(magnitude >> (8 * i)));
  if (v < 0) out.back() |= 0x80;
}

Bytes Bzip(const Bytes& data) {
  unsigned size = static_cast<unsigned>(data.size() + data.size() / 100 + 600);
  Bytes out(size);
  char none = 0;  // the library refuses a null source even for no bytes
  char* source = data.empty() ? &none : const_cast<char*>(reinterpret_cast<const char*>(data.data()));
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size, source,
                               static_cast<unsigned>(data.size()), 1, 0, 0) != BZ_OK)
    std::abort();
  out.resize(size);
  return out;
}

// The format as the patcher reads it: positions are checked before each diff run, the old file adds only
// where it has bytes, and every block must hold what the control triples ask of it.
bool Model(const Bytes& old, const std::vector<Triple>& triples, const Bytes& diff, const Bytes& extra,
           int64_t newSize, Bytes& out) {
  if (newSize < 0 || newSize > kMaxNewSize) return false;
  const int64_t oldSize = static_cast<int64_t>(old.size());
  int64_t oldPos = 0, newPos = 0;
  size_t t = 0, d = 0, e = 0;
  while (newPos < newSize) {
    if (t == triples.size()) return false;
    const auto [x, y, z] = triples[t++];
    if (x < 0 || y < 0 || x > newSize - newPos || oldPos < 0 || (x > 0 && oldPos > oldSize)) return false;
    if (static_cast<uint64_t>(x) > diff.size() - d) return false;
    for (int64_t i = 0; i < x; ++i) {
      uint8_t b = diff[d + static_cast<size_t>(i)];
      if (oldPos + i < oldSize) b = static_cast<uint8_t>(b + old[static_cast<size_t>(oldPos + i)]);
      out.push_back(b);
    }
    d += static_cast<size_t>(x);
    oldPos += x;
    newPos += x;
    if (y > newSize - newPos) return false;
    if (static_cast<uint64_t>(y) > extra.size() - e) return false;
    out.insert(out.end(), extra.begin() + static_cast<std::ptrdiff_t>(e), extra.begin() + static_cast<std::ptrdiff_t>(e + y));
    e += static_cast<size_t>(y);
    newPos += y;
    if (__builtin_add_overflow(oldPos, z, &oldPos)) return false;
  }
  return true;
}

int64_t FuzzedValue(FuzzedDataProvider& in, int64_t low, int64_t high) {
  switch (in.ConsumeIntegralInRange<int>(0, 15)) {
    case 0:
      return std::numeric_limits<int64_t>::max();
    case 1:
      return -std::numeric_limits<int64_t>::max();
    case 2:
      return -1;
    default:
      return in.ConsumeIntegralInRange<int64_t>(low, high);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/bsdiff-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  gDir = pattern;
  std::atexit([] { std::filesystem::remove_all(gDir); });
  Vantor::StagedFile::SetDurable(false);  // scratch files: syncing them would only slow every run
  BSDiffPatch::SetMaxNewSize(kMaxNewSize);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool raw = in.ConsumeBool();
  Bytes old = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 4096));
  Bytes patch;
  Bytes expected;
  bool modelApplies = false;
  bool modelled = false;
  if (raw) {
    patch = in.ConsumeRemainingBytes<uint8_t>();
  } else {
    std::vector<Triple> triples(in.ConsumeIntegralInRange<size_t>(0, 8));
    int64_t sum = 0;
    for (Triple& t : triples) {
      t.x = FuzzedValue(in, 0, 3000);
      t.y = FuzzedValue(in, 0, 3000);
      t.z = FuzzedValue(in, -5000, 5000);
      if (t.x > 0 && t.x < 1 << 20) sum += t.x;
      if (t.y > 0 && t.y < 1 << 20) sum += t.y;
    }
    const int64_t newSize = in.ConsumeBool() ? sum : FuzzedValue(in, 0, 20000);
    Bytes control;
    for (const Triple& t : triples) {
      PutOfftin(control, t.x);
      PutOfftin(control, t.y);
      PutOfftin(control, t.z);
    }
    Bytes diff = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 30000));
    Bytes extra = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 30000));
    Bytes c = Bzip(control), d = Bzip(diff), e = Bzip(extra);
    patch.assign({'B', 'S', 'D', 'I', 'F', 'F', '4', '0'});
    PutOfftin(patch, static_cast<int64_t>(c.size()));
    PutOfftin(patch, static_cast<int64_t>(d.size()));
    PutOfftin(patch, newSize);
    patch.insert(patch.end(), c.begin(), c.end());
    patch.insert(patch.end(), d.begin(), d.end());
    patch.insert(patch.end(), e.begin(), e.end());
    modelApplies = Model(old, triples, diff, extra, newSize, expected);
    modelled = true;
    // Now and then the built patch is damaged on top; the model then says nothing.
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0 && !patch.empty()) {
      patch[in.ConsumeIntegralInRange<size_t>(0, patch.size() - 1)] ^= in.ConsumeIntegralInRange<uint8_t>(1, 255);
      modelled = false;
    }
  }

  const std::string oldPath = gDir + "/old", patchPath = gDir + "/patch", newPath = gDir + "/new";
  WriteFile(oldPath, old);
  WriteFile(patchPath, patch);
  std::string error;
  const bool applied = BSDiffPatch::Apply(oldPath, patchPath, newPath, &error);
  const bool made = std::filesystem::exists(newPath);
  if (made != applied) std::abort();
  if (!applied && error.empty()) std::abort();
  if (FilesInDir() != (applied ? 3u : 2u)) std::abort();
  if (applied) {
    Bytes result = ReadFile(newPath);
    if (static_cast<int64_t>(result.size()) != BSDiffPatch::ReadOfftin(patch.data(), 24)) std::abort();
    if (modelled && result != expected) std::abort();
  }
  if (modelled && applied != modelApplies) std::abort();
  std::filesystem::remove(newPath);
  return 0;
}
